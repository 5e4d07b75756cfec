#pragma once
// One level of the catalogue. Its solution and clues are never stored: they come from the picture
// (see LevelRuntimeData).
#include <memory>
#include <optional>
#include <string>

#include "platform/Pictures.h"

namespace game {

using PicturePtr = std::shared_ptr<const platform::Picture>;

struct LevelConfig {
  std::string id;
  std::optional<std::string> name;  // absent when the table row has no such cell
  std::optional<std::string> factTitle;
  std::optional<std::string> factDesc;
  PicturePtr spr;  // null when the table names a picture the registry does not hold

  // One number for the level's size: the picture's width (0 without picture).
  int Size() const { return spr ? spr->width : 0; }
};

// Levels are shared: packs, the catalogue's cache and an open game all refer to the same record.
using LevelConfigPtr = std::shared_ptr<const LevelConfig>;

}  // namespace game
