#pragma once
// What the browsers show about progress: completed counts of a topic ("(12/30)") and the lock state
// of each invention and evolution level. Pure functions of the catalogue and the completed list, so
// the rules are tested without a screen.
#include <string>
#include <unordered_map>
#include <vector>

#include "menus/LevelUI.h"
#include "puzzle/LevelEvoPack.h"
#include "puzzle/LevelPack.h"

namespace game {

class UserInventoryData;

// Same values as LevelEvoType.
enum class LevelInventionType : int { Locked = 0, Unlocked = 1, Completed = 2 };

namespace MenuProgress {

struct Count {
  int completed = 0;
  int total = 0;
};

Count Of(const LevelPack& pack, const UserInventoryData& inventory);
Count Of(const LevelEvoPack& pack, const UserInventoryData& inventory);
// "({0}/{1})" filled with the count.
std::string Text(Count count);

// Walks the levels in order: completed is Completed; otherwise Unlocked for the first level or after
// a Completed one, else Locked.
std::vector<LevelInventionType> InventionTypes(const std::vector<LevelConfigPtr>& levels,
                                               const UserInventoryData& inventory);
// The same walk over every chain of the pack as one sequence (a chain's first level follows the
// previous chain's last one). Keyed by level id.
std::unordered_map<std::string, LevelEvoType> EvoTypes(const LevelEvoPack& pack, const UserInventoryData& inventory);

}  // namespace MenuProgress
}  // namespace game
