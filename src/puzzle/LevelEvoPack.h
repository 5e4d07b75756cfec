#pragma once
#include <string>
#include <vector>

#include "puzzle/LevelConfig.h"
#include "puzzle/LevelEvoConfig.h"

namespace game {

// A topic of evolution chains.
struct LevelEvoPack {
  std::string id;
  std::string name;
  PicturePtr spriteIcon;
  PicturePtr spriteRotate;
  PicturePtr title;
  std::vector<LevelEvoConfig> levelConfigs;  // chains in order of their first table row
  std::string levelCSV;
};

}  // namespace game
