#pragma once
#include <array>
#include <optional>
#include <span>
#include <string>

#include "puzzle/CsvUtil.h"

namespace game {

// A row of an ordinary pack's table (also the invention collection and the inactive pack).
struct LevelConfigCSV {
  std::optional<std::string> id;
  std::optional<std::string> sprName;
  std::optional<std::string> name;
  std::optional<std::string> factTitle;
  std::optional<std::string> factDesc;

  static std::span<const CsvField<LevelConfigCSV>> CsvFields() {
    static constexpr std::array<CsvField<LevelConfigCSV>, 5> kFields{{
        {"id", &LevelConfigCSV::id},
        {"sprName", &LevelConfigCSV::sprName},
        {"name", &LevelConfigCSV::name},
        {"factTitle", &LevelConfigCSV::factTitle},
        {"factDesc", &LevelConfigCSV::factDesc},
    }};
    return kFields;
  }
};

}  // namespace game
