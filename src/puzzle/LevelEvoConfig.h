#pragma once
#include <string>
#include <vector>

#include "puzzle/LevelConfig.h"

namespace game {

// One evolution chain: levels played in order, named "<chain id>-<1-based position>".
struct LevelEvoConfig {
  static constexpr const char* kChainIdPrefix = "evo-";

  std::string id;
  std::string name;  // the name of the chain's last table row
  std::vector<LevelConfigPtr> levelConfigs;
};

}  // namespace game
