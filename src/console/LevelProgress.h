#pragma once
// What the console's complete and reset commands change in the completed-level list, so that the
// list stays one a player could have made: the invention pack and every evolution pack are played in
// order (a level opens when the one before it is solved), so completing one of their levels completes
// those before it and resetting one resets those after it. Works on the catalogue and the record only.
#include <string>
#include <vector>

namespace game {

class GameLevelConfigs;
class UserInventoryData;

namespace LevelProgress {

struct Selection {
  std::vector<std::string> ids;  // in catalogue order
  std::string what;              // "level ladybug", "pack Animals", "chain evo-hen", "all levels"
  std::string error;             // set when the target names nothing
};

// TARGET: "all" (every level the menus show), a pack id (ordinary or evolution), a chain id or a
// level id, tried in that order.
Selection Select(const GameLevelConfigs& levels, const std::string& target);

// Adds the ids, with the levels their packs' order asks for first; returns the ids newly added, in
// the order added. Does not save.
std::vector<std::string> Complete(const GameLevelConfigs& levels, UserInventoryData& inventory,
                                  const std::vector<std::string>& ids);
// Removes the ids and the completed levels that come after them in an ordered pack; returns the ids
// removed. Does not save.
std::vector<std::string> Reset(const GameLevelConfigs& levels, UserInventoryData& inventory,
                               const std::vector<std::string>& ids);

}  // namespace LevelProgress
}  // namespace game
