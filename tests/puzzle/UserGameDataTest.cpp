/*
 * Pins down when a saved game counts as present, which cells count as filled and what comes back
 * from disk. Presence follows the level id, so clearing a game blanks the id and leaves hearts and
 * grid as they were.
 */
#include "puzzle/UserGameData.h"

#include <gtest/gtest.h>

#include "data/DataSystem.h"
#include "data/DataTestUtil.h"

namespace game {
namespace {

TEST(UserGameDataTest, SavedGameAndClear) {
  UserGameData game;
  EXPECT_FALSE(game.HasSavedGame());  // null id
  game.levelId = "";
  EXPECT_FALSE(game.HasSavedGame());
  game.levelId = "cat";
  game.heart = 2;
  // Two of the four cells are Filled; Wrong and BlindFilled add nothing, hence the total of 2
  // after Clear.
  game.cellStates = {{CellState::Filled, CellState::Filled}, {CellState::Wrong, CellState::BlindFilled}};
  EXPECT_TRUE(game.HasSavedGame());
  game.Clear();
  EXPECT_FALSE(game.HasSavedGame());
  EXPECT_EQ(game.levelId, "");
  EXPECT_EQ(game.heart, 2);  // the rest stays until the next new game
  EXPECT_EQ(game.TotalFill(), 2);
}

TEST(UserGameDataTest, TotalFillCountsOnlyFilled) {
  UserGameData game;
  EXPECT_EQ(game.TotalFill(), 0);
  // The rows contribute 1, 2 and 0; the empty last row is valid input.
  game.cellStates = {{CellState::Filled, CellState::AutoMarked, CellState::UserMarked},
                     {CellState::Filled, CellState::Filled, CellState::Unfilled},
                     {}};
  EXPECT_EQ(game.TotalFill(), 3);
}

TEST(UserGameDataTest, GameInProgressSurvivesARestart) {
  testing::TempRoot root;
  {
    // The inner scope ends this data system before the second one loads, so the values checked
    // later have to come from the folder.
    DataSystem data(root.Path());
    data.Load();
    auto& game = data.Get<UserGameData>();
    game.levelId = "cat";
    game.heart = 1;
    game.cellStates.assign(15, std::vector<CellState>(10, CellState::Unfilled));
    // The last cell of a grid of 15 rows by 10 columns, so swapped dimensions would show up.
    game.cellStates[14][9] = CellState::Wrong;
    game.Save();
  }
  DataSystem data(root.Path());
  data.Load();
  auto& game = data.Get<UserGameData>();
  EXPECT_TRUE(game.HasSavedGame());
  EXPECT_EQ(game.heart, 1);
  ASSERT_EQ(game.cellStates.size(), 15u);
  ASSERT_EQ(game.cellStates[14].size(), 10u);
  EXPECT_EQ(game.cellStates[14][9], CellState::Wrong);
  EXPECT_EQ(game.Version, 1);
}

}  // namespace
}  // namespace game
