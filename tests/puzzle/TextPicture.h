#pragma once
// Pictures for tests, drawn as text rows from the top: '.' is transparent, 'r', 'g', 'b' are opaque
// colours, '#' is opaque black, 'w' opaque white. Pixels are stored bottom row first, as decoded pictures are.
#include <memory>
#include <string>
#include <vector>

#include "platform/Pictures.h"
#include "puzzle/LevelConfig.h"

namespace game::test {

inline platform::Rgba TextPixel(char c) {
  switch (c) {
    case 'r': return {1.f, 0.f, 0.f, 1.f};
    case 'g': return {0.f, 1.f, 0.f, 1.f};
    case 'b': return {0.f, 0.f, 1.f, 1.f};
    case '#': return {0.f, 0.f, 0.f, 1.f};
    case 'w': return {1.f, 1.f, 1.f, 1.f};
    default: return {0.f, 0.f, 0.f, 0.f};
  }
}

inline platform::Picture TextPicture(const std::vector<std::string>& rows, std::string name = "text") {
  platform::Picture pic;
  pic.name = std::move(name);
  pic.height = static_cast<int>(rows.size());
  pic.width = rows.empty() ? 0 : static_cast<int>(rows.front().size());
  for (int py = 0; py < pic.height; ++py) {
    const std::string& row = rows[pic.height - 1 - py];
    for (int x = 0; x < pic.width; ++x) pic.pixels.push_back(TextPixel(row[x]));
  }
  return pic;
}

inline PicturePtr TextPicturePtr(const std::vector<std::string>& rows, std::string name = "text") {
  return std::make_shared<const platform::Picture>(TextPicture(rows, std::move(name)));
}

inline LevelConfigPtr TextLevel(std::string id, const std::vector<std::string>& rows) {
  auto level = std::make_shared<LevelConfig>();
  level->id = std::move(id);
  level->spr = TextPicturePtr(rows, level->id);
  return level;
}

}  // namespace game::test
