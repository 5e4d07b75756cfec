/*
 * Derives completed counts and lock states from the order of the levels and the inventory's
 * completed list, storing nothing itself.
 */
#include "menus/MenuProgress.h"

#include "records/UserInventoryData.h"

namespace game::MenuProgress {
namespace {

// An empty level pointer counts as not completed, yet the counts still include it in the total.
bool Completed(const LevelConfigPtr& level, const UserInventoryData& inventory) {
  return level && inventory.IsLevelCompleted(level->id);
}

// One step of the lock walk: `previous` is the type of the level before (none for the first).
template <class Type>
Type Next(bool completed, const Type* previous) {
  // Completion is tested first, so a solved level behind a locked one stays Completed and unlocks
  // its successor: solved, open, open, solved, open gives Completed, Unlocked, Locked, Completed,
  // Unlocked.
  if (completed) return Type::Completed;
  if (!previous || *previous == Type::Completed) return Type::Unlocked;
  return Type::Locked;
}

}  // namespace

Count Of(const LevelPack& pack, const UserInventoryData& inventory) {
  Count c;
  for (const auto& level : pack.levelConfigs) {
    ++c.total;
    c.completed += Completed(level, inventory) ? 1 : 0;
  }
  return c;
}

Count Of(const LevelEvoPack& pack, const UserInventoryData& inventory) {
  Count c;
  for (const auto& chain : pack.levelConfigs) {
    for (const auto& level : chain.levelConfigs) {
      ++c.total;
      c.completed += Completed(level, inventory) ? 1 : 0;
    }
  }
  return c;
}

std::string Text(Count count) {
  return "(" + std::to_string(count.completed) + "/" + std::to_string(count.total) + ")";
}

std::vector<LevelInventionType> InventionTypes(const std::vector<LevelConfigPtr>& levels,
                                               const UserInventoryData& inventory) {
  std::vector<LevelInventionType> types;
  types.reserve(levels.size());
  for (const auto& level : levels) {
    types.push_back(Next(Completed(level, inventory), types.empty() ? nullptr : &types.back()));
  }
  return types;
}

std::unordered_map<std::string, LevelEvoType> EvoTypes(const LevelEvoPack& pack, const UserInventoryData& inventory) {
  std::unordered_map<std::string, LevelEvoType> types;
  // The map keeps no order, so the walk carries the previous type itself, across chain ends too.
  bool first = true;
  LevelEvoType previous = LevelEvoType::Locked;
  for (const auto& chain : pack.levelConfigs) {
    for (const auto& level : chain.levelConfigs) {
      const LevelEvoType t = Next(Completed(level, inventory), first ? nullptr : &previous);
      // An empty level gets no entry but still moves the walk on, so the level after it can not be
      // unlocked by the one before it.
      if (level) types[level->id] = t;
      previous = t;
      first = false;
    }
  }
  return types;
}

}  // namespace game::MenuProgress
