#pragma once
#include <string>
#include <vector>

#include "puzzle/LevelConfig.h"
#include "puzzle/LevelEvoConfig.h"
#include "puzzle/PackArt.h"

namespace game {

// A topic of evolution chains.
struct LevelEvoPack {
  std::string id;
  std::string name;
  PackArt spriteIcon;
  PackArt spriteRotate;
  PackArt title;
  std::vector<LevelEvoConfig> levelConfigs;  // chains in order of their first table row
  std::string levelCSV;
};

}  // namespace game
