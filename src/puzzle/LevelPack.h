#pragma once
#include <string>
#include <vector>

#include "engine/Math.h"
#include "puzzle/LevelConfig.h"
#include "puzzle/PackArt.h"

namespace game {

// An ordinary topic; the pack with id kInventionPackId is the invention collection.
struct LevelPack {
  static constexpr const char* kInventionPackId = "invention";

  std::string id;
  std::string name;
  PackArt spriteIcon;
  PackArt spriteRotate;
  std::vector<LevelConfigPtr> levelConfigs;  // filled from levelCSV at load
  std::string levelCSV;                      // the level table's text
  engine::Color titleColor{1.f, 1.f, 1.f, 1.f};
  PackArt titleFx;
};

}  // namespace game
