// Undo and redo of the player's fills and marks, on the rules alone (no screen).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "records/JsonSchema.h"
#include "puzzle/GameRules.h"
#include "puzzle/rules_fixtures/RulesHarness.h"

namespace {

using fixtures::RulesTest;
using ::testing::ElementsAre;

// Picture "##..#" over "#...#": no line is empty, so a new game starts with no auto-marks.
const std::vector<std::string> kPicture = {"##..#", "#...#"};

TEST_F(RulesTest, UndoTakesBackFillsMarksAndTheirAutoMarksInTurnAndRedoDoesThemAgain) {
  // Column 1 has its one coloured cell in the top row, so filling that row finishes the column
  // while the bottom row stays open.
  Start("two", {"###", "#.#"});
  EXPECT_FALSE(controller->CanUndo());
  controller->HandleMark({1, 1}, {1, 1});
  controller->HandleFill({0, 0}, {2, 0});  // column 1 is finished: its marked cell becomes auto-marked
  const auto afterFill = Grid();
  EXPECT_THAT(afterFill, ElementsAre("###", ".a."));

  // Cleared so that the first and last events below belong to the undo: the save comes first, the
  // refresh last.
  events.clear();
  EXPECT_TRUE(controller->Undo());
  EXPECT_THAT(Grid(), ElementsAre("...", ".x."));  // back to the player's own mark
  EXPECT_EQ(events.front(), "save game");
  EXPECT_EQ(events.back(), "refresh 1,1 2,0 1,0 0,0");  // backwards: the auto-mark first
  EXPECT_TRUE(controller->Undo());
  EXPECT_THAT(Grid(), ElementsAre("...", "..."));
  EXPECT_FALSE(controller->Undo());
  EXPECT_FALSE(controller->CanUndo());

  EXPECT_TRUE(controller->Redo());
  EXPECT_TRUE(controller->Redo());
  EXPECT_EQ(Grid(), afterFill);
  EXPECT_FALSE(controller->Redo());
  EXPECT_TRUE(controller->CanUndo());
}

TEST_F(RulesTest, UndoNeverGivesBackAHeartOrAWrongCellAndANewActionDropsTheRedo) {
  // With auto-marks on, filling 1,0 would finish column 1 and mark 1,1 as well. Off, the grids
  // below show the player's own changes alone.
  settings().autoFillX = false;
  Start("two", kPicture);
  controller->HandleFill({0, 0}, {4, 0});  // fills two, then hits the empty third cell
  ASSERT_THAT(Grid(), ElementsAre("##!..", "....."));
  // Read after the mistake, so an undo that gave the heart back, or a redo that charged it again,
  // would change the number.
  const int hearts = game().heart;

  // The step holds 0,0 and 1,0. The wrong cell at 2,0 is not part of it, and the drag ended there,
  // so 3,0 and 4,0 were never touched.
  EXPECT_TRUE(controller->Undo());
  EXPECT_THAT(Grid(), ElementsAre("..!..", "....."));
  EXPECT_EQ(game().heart, hearts);
  EXPECT_TRUE(controller->Redo());
  EXPECT_THAT(Grid(), ElementsAre("##!..", "....."));
  EXPECT_EQ(game().heart, hearts);

  // A fill that only hit a wrong cell is no step to take back, but it is a new action.
  EXPECT_TRUE(controller->Undo());
  // Column 3 is empty in the picture, so this costs a heart. It drops the waiting redo yet records
  // no step, which leaves nothing to undo either.
  controller->HandleFill({3, 0}, {3, 0});
  EXPECT_EQ(game().heart, hearts - 1);
  EXPECT_FALSE(controller->CanRedo());
  EXPECT_FALSE(controller->Undo());
  EXPECT_THAT(Grid(), ElementsAre("..!!.", "....."));
}

TEST_F(RulesTest, HintFillsAreNeverTakenBackNorTheHintRefunded) {
  settings().autoFillX = false;
  Start("line", {"#.#.#.#.#."});
  data->Get<game::RemoteConfigData>().ingameHint.filling = {{10, 1}};
  inventory().hint = 1;
  controller->HandleMark({1, 0}, {1, 0});
  controller->OnHint();  // candidate 0 of 0, 2, 4, 6, 8
  ASSERT_THAT(Grid(), ElementsAre("#x........"));
  controller->HandleFill({2, 0}, {2, 0});
  // The history holds the mark at 1,0 and the fill at 2,0. The hint's fill at 0,0 came between
  // them but is no step, so the third undo finds nothing and the cell stays filled.
  EXPECT_TRUE(controller->Undo());
  EXPECT_TRUE(controller->Undo());
  EXPECT_FALSE(controller->Undo());
  EXPECT_THAT(Grid(), ElementsAre("#........."));
  EXPECT_EQ(inventory().hint, 0);
}

TEST_F(RulesTest, AWinClearsTheHistoryAndStopsUndo) {
  settings().autoFillX = false;
  Start("line", {"##..#"});
  controller->HandleFill({4, 0}, {4, 0});
  controller->HandleMark({2, 0}, {3, 0});
  // Leaves the fill of 4,0 as an undo step and the marks as a redo step. The next fill is a new
  // action and also completes the picture, after which both lists must be empty.
  controller->Undo();
  controller->HandleFill({0, 0}, {1, 0});
  ASSERT_TRUE(controller->IsWon());
  EXPECT_FALSE(controller->CanUndo());
  EXPECT_FALSE(controller->Undo());
  EXPECT_TRUE(game().undoSteps.empty());
  EXPECT_TRUE(game().redoSteps.empty());
  EXPECT_FALSE(Reload()->Get<game::UserGameData>().HasSavedGame());
}

TEST_F(RulesTest, PaperModeUndoesBlindFillsAndTheirErasing) {
  settings().paperMode = true;
  Start("line", {"##..#"});
  controller->HandleFill({0, 0}, {3, 0});
  controller->HandleFill({2, 0}, {3, 0});  // from a blind fill: erases
  ASSERT_THAT(Grid(), ElementsAre("bb..."));
  events.clear();
  EXPECT_TRUE(controller->Undo());
  EXPECT_THAT(Grid(), ElementsAre("bbbb."));
  // Paper mode has its own refresh call on the view. The cells come in the reverse of the drag's
  // order, 2,0 then 3,0.
  EXPECT_EQ(events[1], "paper 3,0 2,0");
  EXPECT_TRUE(controller->Undo());
  EXPECT_THAT(Grid(), ElementsAre("....."));
  // The two redos bring back the fill and then the erasing, giving "bb...", so 4,0 is the one cell
  // still needed to match "##..#".
  EXPECT_TRUE(controller->Redo());
  EXPECT_TRUE(controller->Redo());
  controller->HandleFill({4, 0}, {4, 0});  // the picture, exactly
  EXPECT_TRUE(controller->IsWon());
}

TEST_F(RulesTest, TheHistorySurvivesLeavingAndResumingTheLevel) {
  settings().autoFillX = false;
  auto level = fixtures::MakeLevel("line", {"##..#"});
  controller->NewGame(level);
  controller->HandleFill({0, 0}, {1, 0});
  controller->HandleMark({2, 0}, {3, 0});
  // One step now waits on each side, the fill to undo and the marks to redo, so both lists have to
  // reach the disk.
  controller->Undo();

  auto disk = Reload();
  game::GameRules resumed(*disk);
  ASSERT_TRUE(resumed.ResumeGame(level));
  EXPECT_TRUE(resumed.CanRedo());
  ASSERT_TRUE(resumed.Undo());
  EXPECT_THAT(fixtures::GridText(resumed.UserGameData()), ElementsAre("....."));
  ASSERT_TRUE(resumed.Redo());
  ASSERT_TRUE(resumed.Redo());
  EXPECT_THAT(fixtures::GridText(resumed.UserGameData()), ElementsAre("##xx."));
}

TEST_F(RulesTest, ASavedHistoryThatDoesNotFitTheBoardIsDroppedOnResume) {
  base::LogCapture log;
  settings().autoFillX = false;
  auto level = fixtures::MakeLevel("line", {"##..#"});
  controller->NewGame(level);
  controller->HandleFill({0, 0}, {1, 0});
  // A step is a flat list with four numbers to a change. On this board of 5 x 1, a 7 among the
  // coordinates lies outside, a 9 in the last place names no state, and three numbers leave a
  // change incomplete.
  const std::vector<std::vector<std::int32_t>> bad[] = {
      {{7, 0, 0, 1}},  // off the board
      {{0, 0, 0, 9}},  // no such state
      {{0, 0, 0}},     // not whole changes
      {{}},            // an empty step
  };
  for (const auto& steps : bad) {
    game().undoSteps = steps;
    // The bad steps go through a real save and are read back by a second data system, as after a
    // restart.
    game().Save();
    auto disk = Reload();
    game::GameRules resumed(*disk);
    ASSERT_TRUE(resumed.ResumeGame(level));
    EXPECT_FALSE(resumed.CanUndo());
    EXPECT_FALSE(resumed.Undo());
    // The resume still succeeds and keeps the grid: a bad history costs the player the undo steps,
    // not the game.
    EXPECT_THAT(fixtures::GridText(resumed.UserGameData()), ElementsAre("##..."));
  }
  // One warning for each of the four bad histories.
  EXPECT_EQ(log.Count("undo history", base::LogLevel::Warning), 4);
}

TEST_F(RulesTest, TheHistoryIsBoundedAndWrittenOnlyWhenThereIsOne) {
  settings().autoFillX = false;
  Start("line", {"##..#"});
  EXPECT_FALSE(game::WriteJson(game()).contains("undoSteps"));
  EXPECT_FALSE(game::WriteJson(game()).contains("redoSteps"));
  // Ten calls past the limit: the list must stop at kMaxHistory and not grow to kMaxHistory + 10.
  for (std::size_t i = 0; i < game::GameRules::kMaxHistory + 10; ++i) controller->HandleMark({2, 0}, {2, 0});
  EXPECT_EQ(game().undoSteps.size(), game::GameRules::kMaxHistory);
  EXPECT_TRUE(game::WriteJson(game()).contains("undoSteps"));
  EXPECT_FALSE(game::WriteJson(game()).contains("redoSteps"));
}

}  // namespace
