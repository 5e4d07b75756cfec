/*
 * Checks how the console picks levels by name and marks them solved or unsolved in a player's
 * inventory. Select turns a target into level ids, and Complete and Reset change the completed
 * list and return just the ids they changed. In ordered packs Complete also adds the earlier
 * levels and Reset also removes the later ones. The tests share a small catalogue built in memory.
 */
#include "console/LevelProgress.h"

#include <gtest/gtest.h>

#include "puzzle/GameLevelConfigs.h"
#include "records/UserInventoryData.h"

namespace game {
namespace {

LevelConfigPtr Level(const std::string& id) {
  auto level = std::make_shared<LevelConfig>();
  level->id = id;
  return level;
}

// Two ordinary packs (one the invention pack, played in order) and an evolution pack of two chains.
GameLevelConfigs Catalogue() {
  GameLevelConfigs c;
  c.levelPacks.push_back({.id = "animals", .name = "Animals", .levelConfigs = {Level("cat"), Level("dog")}});
  c.levelPacks.push_back({.id = LevelPack::kInventionPackId,
                          .name = "Inventions",
                          .levelConfigs = {Level("wheel"), Level("lamp"), Level("radio")}});
  // This level is absent from the "all" selection but can still be chosen by its own id.
  c.inactivePack.levelConfigs = {Level("hidden")};
  LevelEvoPack evo{.id = "evolution", .name = "Evolution"};
  evo.levelConfigs.push_back(
      {.id = "evo-hen", .name = "Hen", .levelConfigs = {Level("evo-hen-1"), Level("evo-hen-2")}});
  evo.levelConfigs.push_back(
      {.id = "evo-frog", .name = "Frog", .levelConfigs = {Level("evo-frog-1"), Level("evo-frog-2")}});
  c.levelEvoPacks.push_back(evo);
  // Comes last, after every pack has been added, so that it works on the complete catalogue.
  c.InitCaching();
  return c;
}

using Ids = std::vector<std::string>;

// A chain answers to its full id and to the part after "evo-", so "frog" finds evo-frog. Packs are
// described by display name, chains and levels by id.
TEST(LevelProgress, SelectsAllAPackAChainOrALevel) {
  const auto levels = Catalogue();
  const std::tuple<std::string, Ids, std::string> cases[] = {
      {"all",
       {"cat", "dog", "wheel", "lamp", "radio", "evo-hen-1", "evo-hen-2", "evo-frog-1", "evo-frog-2"},
       "all levels"},
      {"animals", {"cat", "dog"}, "pack Animals"},
      {"evolution", {"evo-hen-1", "evo-hen-2", "evo-frog-1", "evo-frog-2"}, "pack Evolution"},
      {"evo-frog", {"evo-frog-1", "evo-frog-2"}, "chain evo-frog"},
      {"frog", {"evo-frog-1", "evo-frog-2"}, "chain evo-frog"},
      {"lamp", {"lamp"}, "level lamp"},
      {"hidden", {"hidden"}, "level hidden"},
  };
  for (const auto& [target, ids, what] : cases) {
    const auto s = LevelProgress::Select(levels, target);
    EXPECT_TRUE(s.error.empty()) << target;
    EXPECT_EQ(s.ids, ids) << target;
    EXPECT_EQ(s.what, what) << target;
  }
  const auto none = LevelProgress::Select(levels, "unicorn");
  EXPECT_TRUE(none.ids.empty());
  // An unknown target selects nothing and is quoted in the error.
  EXPECT_NE(none.error.find("\"unicorn\""), std::string::npos);
}

// A player opens an ordered pack's levels one after another: a later level is never solved alone.
TEST(LevelProgress, CompletingAndResettingKeepTheOrderOfOrderedPacks) {
  const auto levels = Catalogue();
  UserInventoryData inventory;
  inventory.completedLevelIds = {"dog"};
  // Asking for radio brings in wheel and lamp first. The animals pack has no order, so dog could
  // be solved without cat; dog is left out of the result because it was already complete.
  EXPECT_EQ(LevelProgress::Complete(levels, inventory, {"radio", "cat", "dog"}),
            (Ids{"wheel", "lamp", "radio", "cat"}));
  // The second chain follows the first one's last level.
  EXPECT_EQ(LevelProgress::Complete(levels, inventory, {"evo-frog-1"}), (Ids{"evo-hen-1", "evo-hen-2", "evo-frog-1"}));
  // Lamp was completed on the way to radio, so nothing changes and the result is empty.
  EXPECT_TRUE(LevelProgress::Complete(levels, inventory, {"lamp"}).empty());
  EXPECT_EQ(inventory.completedLevelIds,
            (Ids{"dog", "wheel", "lamp", "radio", "cat", "evo-hen-1", "evo-hen-2", "evo-frog-1"}));

  // Removing lamp takes radio with it, but wheel comes earlier and stays. The result does not
  // follow the order of the request.
  EXPECT_EQ(LevelProgress::Reset(levels, inventory, {"lamp", "dog"}), (Ids{"dog", "lamp", "radio"}));
  // The order runs across chains: evo-frog-1 comes after evo-hen-2 and is removed too, while
  // evo-hen-1 stays.
  EXPECT_EQ(LevelProgress::Reset(levels, inventory, {"evo-hen-2"}), (Ids{"evo-hen-2", "evo-frog-1"}));
  EXPECT_TRUE(LevelProgress::Reset(levels, inventory, {"radio"}).empty());
  // The ids that remain keep the order in which they were completed.
  EXPECT_EQ(inventory.completedLevelIds, (Ids{"wheel", "cat", "evo-hen-1"}));
}

}  // namespace
}  // namespace game
