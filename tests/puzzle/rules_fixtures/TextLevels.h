#pragma once
// Small levels written as text pictures, top row first: '.' is an empty cell, any other character a
// coloured one.
//
//   auto level = fixtures::MakeLevel("cross", {".#.",
//                                              "###",
//                                              ".#."});
//
// Longer pictures live in files next to this header (same grid, one row per line; lines starting
// with "//" are comments) and are read with LoadLevel("name").
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Pictures.h"
#include "puzzle/LevelConfig.h"

namespace fixtures {

inline platform::Picture MakePicture(const std::string& name, const std::vector<std::string>& rows) {
  platform::Picture picture;
  picture.name = name;
  picture.height = static_cast<int>(rows.size());
  picture.width = rows.empty() ? 0 : static_cast<int>(rows.front().size());
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  for (int y = 0; y < picture.height; ++y) {
    const std::string& row = rows[y];
    if (static_cast<int>(row.size()) != picture.width) {
      throw std::invalid_argument("ragged fixture picture " + name + " at row " + std::to_string(y));
    }
    // Pictures store the bottom row first.
    const int fromBottom = picture.height - 1 - y;
    for (int x = 0; x < picture.width; ++x) {
      const bool coloured = row[x] != '.';
      picture.pixels[x + picture.width * fromBottom] =
          coloured ? platform::Rgba{0.2f, 0.4f, 0.8f, 1.f} : platform::Rgba{0.f, 0.f, 0.f, 0.f};
    }
  }
  return picture;
}

inline game::LevelConfigPtr MakeLevel(const std::string& id, const std::vector<std::string>& rows) {
  auto config = std::make_shared<game::LevelConfig>();
  config->id = id;
  config->name = id;
  config->spr = std::make_shared<const platform::Picture>(MakePicture(id, rows));
  return config;
}

inline std::filesystem::path FixtureDir() {
  return std::filesystem::path(TESSEL_SOURCE_DIR) / "tests" / "puzzle" / "rules_fixtures";
}

inline std::vector<std::string> ReadRows(const std::string& name) {
  std::ifstream in(FixtureDir() / (name + ".txt"));
  if (!in) throw std::runtime_error("missing fixture " + name);
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.starts_with("//")) continue;
    rows.push_back(line);
  }
  return rows;
}

inline game::LevelConfigPtr LoadLevel(const std::string& name) { return MakeLevel(name, ReadRows(name)); }

}  // namespace fixtures
