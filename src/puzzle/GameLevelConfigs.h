#pragma once
// The level catalogue: every pack the menus show, the inactive pack and the picture registry.
// Pack level lists are filled by ParseLevelDataJob; read-only afterwards.
#include <map>
#include <string>
#include <vector>

#include "puzzle/AssetRefs.h"
#include "puzzle/LevelConfig.h"
#include "puzzle/LevelEvoConfig.h"
#include "puzzle/LevelEvoPack.h"
#include "puzzle/LevelPack.h"

namespace game {

// Whether the game runs in the authoring environment (the content tool, `tessel --authoring`):
// there the tables load in one step and the validator reports what is missing.
struct LevelDataOptions {
  bool authoring = false;
};

class GameLevelConfigs {
 public:
  static constexpr const char* kDefaultLevelId = "four-leaf";

  AssetRefs assetRefs;
  std::vector<LevelPack> levelPacks;
  LevelPack inactivePack;
  std::vector<LevelEvoPack> levelEvoPacks;

  // Ordinary packs, then the inactive pack, then evolution chains; first match wins. Null if none.
  LevelConfigPtr GetLevelConfig(const std::string& id) const;
  // The cached levels of an ordinary or evolution pack; null for unknown ids and the inactive pack.
  const std::vector<LevelConfigPtr>* GetLevelConfigs(const std::string& packId) const;
  // The chain holding the level, or null.
  const LevelEvoConfig* GetLevelEvoConfig(const std::string& levelId) const;
  // The pack holding the level, or "" (also for levels of the inactive pack).
  std::string GetLevelPackId(const std::string& levelId) const;
  void InitCaching();

 private:
  std::map<std::string, std::vector<LevelConfigPtr>> _packLevels;
};

}  // namespace game
