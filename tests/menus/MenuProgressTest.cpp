/*
 * Checks how menu lock states and level counters follow from a player's completed level ids. Each
 * test takes levels from the fixture catalogue, adds ids to a new inventory and passes both to the
 * static functions of MenuProgress. Lock states are compared as short strings built by Row, counts
 * as formatted text. The tests share no state, so they can run in any order.
 */
#include "menus/MenuProgress.h"

#include <gtest/gtest.h>

#include "records/UserInventoryData.h"
#include "menus/MenuFixture.h"

namespace game {
namespace {

using testing::FixtureCatalogue;

// A row of lock states written as text: L locked, U unlocked, C completed.
template <class T>
std::string Row(const std::vector<T>& types) {
  std::string s;
  // The invention and evolution enums both have Completed and Unlocked, so one template serves
  // both. Any other state prints as L.
  for (T t : types) s += t == T::Completed ? 'C' : t == T::Unlocked ? 'U' : 'L';
  return s;
}

TEST(MenuProgressTest, InventionLevelsUnlockOneAfterAnother) {
  const auto catalogue = FixtureCatalogue();
  const auto& levels = catalogue.levelPacks[2].levelConfigs;  // inv-1 .. inv-4
  struct Case {
    std::vector<std::string> completed;
    std::string expected;
  };
  // In the inv-3 case, inv-1 is open as the first level, inv-2 stays locked because inv-1 isn't
  // completed, inv-3 keeps its completion, and inv-4 opens because the level before it is
  // completed.
  const Case cases[] = {
      {{}, "ULLL"},
      {{"inv-1"}, "CULL"},
      {{"inv-1", "inv-2"}, "CCUL"},
      // Progress merged from elsewhere: a completed level after a locked one stays completed and
      // unlocks the next.
      {{"inv-3"}, "ULCU"},
      {{"inv-1", "inv-2", "inv-3", "inv-4"}, "CCCC"},
  };
  for (const auto& c : cases) {
    UserInventoryData inventory;
    for (const auto& id : c.completed) inventory.AddCompletedLevel(id);
    EXPECT_EQ(Row(MenuProgress::InventionTypes(levels, inventory)), c.expected) << c.expected;
  }
  EXPECT_TRUE(MenuProgress::InventionTypes({}, UserInventoryData{}).empty());
}

TEST(MenuProgressTest, EvolutionLevelsUnlockAcrossChains) {
  const auto catalogue = FixtureCatalogue();
  const LevelEvoPack& pack = catalogue.levelEvoPacks[0];
  const char* order[] = {"evo-a-1", "evo-a-2", "evo-a-3", "evo-b-1", "evo-b-2", "evo-b-3"};
  struct Case {
    std::vector<std::string> completed;
    std::string expected;  // evo-a-1 .. evo-b-3
  };
  const Case cases[] = {
      {{}, "ULLLLL"},
      {{"evo-a-1"}, "CULLLL"},
      // The last level of a chain unlocks the next chain's first.
      {{"evo-a-1", "evo-a-2", "evo-a-3"}, "CCCULL"},
      {{"evo-b-1"}, "ULLCUL"},
  };
  for (const auto& c : cases) {
    UserInventoryData inventory;
    for (const auto& id : c.completed) inventory.AddCompletedLevel(id);
    const auto types = MenuProgress::EvoTypes(pack, inventory);
    std::vector<LevelEvoType> row;
    // States are looked up by level id, so the order array alone decides the positions in the
    // string.
    for (const char* id : order) row.push_back(types.at(id));
    EXPECT_EQ(Row(row), c.expected) << c.expected;
  }
}

TEST(MenuProgressTest, CountsCompletedLevelsOfThePackOnly) {
  const auto catalogue = FixtureCatalogue();
  UserInventoryData inventory;
  // Ids must count only towards their own pack: small-1 gives (1/5), evo-b-2 gives (1/6), and
  // no-such-level adds to nothing.
  for (int i = 1; i <= 12; ++i) inventory.AddCompletedLevel("big-" + std::to_string(i));
  inventory.AddCompletedLevel("small-1");
  inventory.AddCompletedLevel("evo-b-2");
  inventory.AddCompletedLevel("no-such-level");
  struct Case {
    MenuProgress::Count count;
    const char* text;
  };
  const Case cases[] = {
      {MenuProgress::Of(catalogue.levelPacks[1], inventory), "(12/30)"},
      {MenuProgress::Of(catalogue.levelPacks[0], inventory), "(1/5)"},
      {MenuProgress::Of(catalogue.levelPacks[2], inventory), "(0/4)"},
      {MenuProgress::Of(catalogue.levelEvoPacks[0], inventory), "(1/6)"},
      {MenuProgress::Of(LevelPack{}, inventory), "(0/0)"},
  };
  for (const auto& c : cases) EXPECT_EQ(MenuProgress::Text(c.count), c.text);
}

}  // namespace
}  // namespace game
