#pragma once
// Reads the catalogue asset (catalogue.json in the assets folder): the packs in menu order with their
// display data and level tables, and the picture registry (every PNG directly in the pictures
// folder, named by its file name without extension). The pack level lists stay empty until
// ParseLevelDataJob reads the tables.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "puzzle/GameLevelConfigs.h"

namespace game {

class CatalogueLoader {
 public:
  static constexpr const char* kCatalogueFile = "catalogue.json";

  // Nothing when the catalogue file is missing or not a JSON object. Anything else that cannot be
  // read (a table, an image, a bad colour) is logged, described in `problems` and left at its default.
  static std::optional<GameLevelConfigs> Load(const std::filesystem::path& assetsDir,
                                              std::vector<std::string>* problems = nullptr);
  static std::optional<GameLevelConfigs> FromJson(const nlohmann::json& catalogue,
                                                  const std::filesystem::path& assetsDir,
                                                  std::vector<std::string>* problems = nullptr);

  // "#RRGGBBAA" or "#RRGGBB"; nothing for any other text.
  static std::optional<engine::Color> ParseColor(const std::string& text);
  // A text file as UTF-8 without its byte-order mark; nothing when it cannot be read.
  static std::optional<std::string> ReadText(const std::filesystem::path& path);
};

}  // namespace game
