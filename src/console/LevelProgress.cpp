/*
 * Turns a typed target into level ids, then adds or removes such ids in the player's completed
 * list. Select only reads the catalogue; its ids can go to Complete or Reset, which both flatten
 * the ordered packs into walks and look each id up there. Complete reaches back to the start of a
 * walk, Reset forward to its end. Neither saves, so that is left to the caller.
 */
#include "console/LevelProgress.h"

#include <algorithm>

#include "puzzle/GameLevelConfigs.h"
#include "records/UserInventoryData.h"

namespace game::LevelProgress {
namespace {

// The packs whose levels open one after another, each as one sequence of ids.
std::vector<std::vector<std::string>> OrderedWalks(const GameLevelConfigs& levels) {
  std::vector<std::vector<std::string>> walks;
  for (const auto& pack : levels.levelPacks) {
    // Other ordinary packs get no walk, so their levels are completed and reset one by one.
    if (pack.id != LevelPack::kInventionPackId) continue;
    auto& walk = walks.emplace_back();
    for (const auto& level : pack.levelConfigs) walk.push_back(level->id);
  }
  // The chains of one evolution pack are joined into a single walk: chains (a, b) and (c) give a,
  // b, c, so completing c also completes a and b.
  for (const auto& pack : levels.levelEvoPacks) {
    auto& walk = walks.emplace_back();
    for (const auto& chain : pack.levelConfigs)
      for (const auto& level : chain.levelConfigs) walk.push_back(level->id);
  }
  return walks;
}

void AddLevels(const std::vector<LevelConfigPtr>& from, std::vector<std::string>& ids) {
  for (const auto& level : from) ids.push_back(level->id);
}

}  // namespace

Selection Select(const GameLevelConfigs& levels, const std::string& target) {
  Selection s;
  if (target == "all") {
    s.what = "all levels";
    for (const auto& pack : levels.levelPacks) AddLevels(pack.levelConfigs, s.ids);
    for (const auto& pack : levels.levelEvoPacks)
      for (const auto& chain : pack.levelConfigs) AddLevels(chain.levelConfigs, s.ids);
    return s;
  }
  for (const auto& pack : levels.levelPacks) {
    if (pack.id != target) continue;
    s.what = "pack " + pack.name;
    AddLevels(pack.levelConfigs, s.ids);
    return s;
  }
  for (const auto& pack : levels.levelEvoPacks) {
    if (pack.id == target) {
      s.what = "pack " + pack.name;
      for (const auto& chain : pack.levelConfigs) AddLevels(chain.levelConfigs, s.ids);
      return s;
    }
    for (const auto& chain : pack.levelConfigs) {
      // Chains are named in the tables with their prefix ("evo-hen"); the bare name works too.
      if (chain.id != target && chain.id != LevelEvoConfig::kChainIdPrefix + target) continue;
      s.what = "chain " + chain.id;
      AddLevels(chain.levelConfigs, s.ids);
      return s;
    }
  }
  if (auto level = levels.GetLevelConfig(target)) {
    s.what = "level " + level->id;
    s.ids.push_back(level->id);
    return s;
  }
  // Here ids and what stay empty, so a caller must look at error before using them.
  s.error = "no level, pack or chain \"" + target + "\" (try all, a pack id such as animals, or a level id)";
  return s;
}

std::vector<std::string> Complete(const GameLevelConfigs& levels, UserInventoryData& inventory,
                                  const std::vector<std::string>& ids) {
  const auto walks = OrderedWalks(levels);
  std::vector<std::string> added;
  auto add = [&](const std::string& id) {
    // Keeps the list free of duplicates when walks and ids overlap, and limits the returned list
    // to what this call changed.
    if (inventory.IsLevelCompleted(id)) return;
    inventory.AddCompletedLevel(id);
    added.push_back(id);
  };
  for (const std::string& id : ids) {
    for (const auto& walk : walks) {
      auto at = std::find(walk.begin(), walk.end(), id);
      if (at == walk.end()) continue;
      // Earlier levels go in first, in walk order: with walk a, b, c, d, a already completed and
      // target c, this adds b and the call after the loop adds c.
      for (auto it = walk.begin(); it != at; ++it) add(*it);
    }
    add(id);
  }
  return added;
}

std::vector<std::string> Reset(const GameLevelConfigs& levels, UserInventoryData& inventory,
                               const std::vector<std::string>& ids) {
  const auto walks = OrderedWalks(levels);
  std::vector<std::string> drop = ids;
  for (const std::string& id : ids) {
    for (const auto& walk : walks) {
      auto at = std::find(walk.begin(), walk.end(), id);
      // Starts at the next level because drop already holds the id itself: resetting b in a, b, c,
      // d gives b, c, d. Repeats in drop do no harm, since it is only searched.
      if (at != walk.end()) drop.insert(drop.end(), at + 1, walk.end());
    }
  }
  std::vector<std::string> removed;
  auto& list = inventory.completedLevelIds;
  std::erase_if(list, [&](const std::string& id) {
    if (std::find(drop.begin(), drop.end(), id) == drop.end()) return false;
    // Recorded only for ids found in the completed list, so levels in drop that were never
    // completed are not reported.
    removed.push_back(id);
    return true;
  });
  return removed;
}

}  // namespace game::LevelProgress
