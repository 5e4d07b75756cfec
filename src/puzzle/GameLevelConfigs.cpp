/*
 * Finds levels, chains and packs by id, mostly by scanning the pack lists in order and skipping
 * null entries. GetLevelConfigs alone answers from the _packLevels map, so InitCaching has to run
 * once the lists are filled and again after they change.
 */
#include "puzzle/GameLevelConfigs.h"

#include <algorithm>

namespace game {
namespace {

bool Holds(const std::vector<LevelConfigPtr>& levels, const std::string& id) {
  return std::any_of(levels.begin(), levels.end(), [&](const LevelConfigPtr& l) { return l && l->id == id; });
}

LevelConfigPtr Find(const std::vector<LevelConfigPtr>& levels, const std::string& id) {
  for (const auto& level : levels) {
    if (level && level->id == id) return level;
  }
  return nullptr;
}

}  // namespace

LevelConfigPtr GameLevelConfigs::GetLevelConfig(const std::string& id) const {
  for (const auto& pack : levelPacks) {
    if (auto level = Find(pack.levelConfigs, id)) return level;
  }
  if (auto level = Find(inactivePack.levelConfigs, id)) return level;
  for (const auto& pack : levelEvoPacks) {
    for (const auto& chain : pack.levelConfigs) {
      if (auto level = Find(chain.levelConfigs, id)) return level;
    }
  }
  return nullptr;
}

const std::vector<LevelConfigPtr>* GameLevelConfigs::GetLevelConfigs(const std::string& packId) const {
  auto it = _packLevels.find(packId);
  return it == _packLevels.end() ? nullptr : &it->second;
}

// The result points into levelEvoPacks, so it holds only while that vector and the chain lists
// inside it stay unchanged.
const LevelEvoConfig* GameLevelConfigs::GetLevelEvoConfig(const std::string& levelId) const {
  for (const auto& pack : levelEvoPacks) {
    for (const auto& chain : pack.levelConfigs) {
      if (Holds(chain.levelConfigs, levelId)) return &chain;
    }
  }
  return nullptr;
}

std::string GameLevelConfigs::GetLevelPackId(const std::string& levelId) const {
  for (const auto& pack : levelPacks) {
    if (Holds(pack.levelConfigs, levelId)) return pack.id;
  }
  for (const auto& pack : levelEvoPacks) {
    for (const auto& chain : pack.levelConfigs) {
      if (Holds(chain.levelConfigs, levelId)) return pack.id;
    }
  }
  return {};
}

// Rebuilds the map from nothing, which invalidates every pointer GetLevelConfigs gave out before.
void GameLevelConfigs::InitCaching() {
  _packLevels.clear();
  for (const auto& pack : levelPacks) _packLevels[pack.id] = pack.levelConfigs;
  for (const auto& pack : levelEvoPacks) {
    auto& levels = _packLevels[pack.id];
    // An evolution pack with the id of an ordinary pack replaces that pack's cached list instead
    // of adding to it. Its chains are then joined in order into one flat list.
    levels.clear();
    for (const auto& chain : pack.levelConfigs) {
      levels.insert(levels.end(), chain.levelConfigs.begin(), chain.levelConfigs.end());
    }
  }
}

}  // namespace game
