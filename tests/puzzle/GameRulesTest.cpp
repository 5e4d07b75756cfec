// The rules of play, driven through the controller's rule operations on small text-picture levels.
#include "puzzle/GameRules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "puzzle/rules_fixtures/RulesHarness.h"

namespace {

using fixtures::RulesTest;
using game::Vector2Int;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

using Rows = std::vector<std::string>;

// ---------------------------------------------------------------- cell state transitions

struct Transition {
  // Becomes the suffix of the generated test name, so it must be unique and hold only letters,
  // digits or underscores.
  const char* name;
  // Copied into the settings before the level starts; it switches the fill between checked and
  // blind.
  bool paper;
  char op;  // 'F' fill, 'M' mark
  // One character per cell: '.' unfilled, '#' filled, 'x' marked by the user, 'a' marked
  // automatically, '!' wrong, 'b' filled blindly.
  const char* before;
  // May be larger than endX. The drag then runs right to left, which decides which wrong cell is
  // met first: from 4 down to 0 it stops at 3, not at 2.
  int startX;
  int endX;
  const char* after;
  // Taken from the 5 hearts each case starts with.
  int heartsLost;
};

// One row over the picture "##..#". Auto-marking is off so each line shows the operation alone.
const Transition kTransitions[] = {
    {"FillColouredCells", false, 'F', ".....", 0, 1, "##...", 0},
    {"FillStopsAtFirstWrongCell", false, 'F', ".....", 0, 4, "##!..", 1},
    {"FillBackwardsStopsTheSame", false, 'F', ".....", 4, 0, "...!#", 1},
    {"FillSkipsEveryCellThatIsNotUnfilled", false, 'F', "#xa!.", 0, 4, "#xa!#", 0},
    {"FillStartingOnAutoMarkedSkipsIt", false, 'F', "..a..", 2, 4, "..a!.", 1},
    {"PaperFillBlindFillsUnfilledCellsWithoutChecking", true, 'F', "....x", 0, 4, "bbbbx", 0},
    {"PaperFillFromBlindFilledErasesBlindFills", true, 'F', "bb.bx", 0, 4, "....x", 0},
    {"PaperFillFromUnfilledKeepsBlindFills", true, 'F', ".b.bx", 0, 4, "bbbbx", 0},
    {"MarkUnfilledCells", false, 'M', ".....", 0, 2, "xxx..", 0},
    {"MarkFromFilledMarksOnlyUnfilled", false, 'M', "#.!a.", 0, 4, "#x!ax", 0},
    {"MarkFromUserMarkedUnmarks", false, 'M', "xx.xa", 0, 4, "....a", 0},
    {"MarkFromAutoMarkedUnmarksOnlyUserMarks", false, 'M', "ax.x#", 0, 4, "a...#", 0},
    {"MarkLeavesBlindFills", true, 'M', "b..b.", 1, 4, "bxxbx", 0},
};

class TransitionTest : public RulesTest, public ::testing::WithParamInterface<Transition> {};

// The order matters: settings first, since a new game already reads them, then Start, then Given
// to lay the prepared row over the fresh grid.
TEST_P(TransitionTest, ChangesExactlyTheExpectedCells) {
  const Transition& t = GetParam();
  settings().autoFillX = false;
  settings().paperMode = t.paper;
  Start("line", {"##..#"});
  // Fixed hearts keep the expected count independent of the heart table.
  Given({t.before}, 5);
  if (t.op == 'F') {
    controller->HandleFill({t.startX, 0}, {t.endX, 0});
  } else {
    // The start cell picks the direction: from a user mark the drag removes user marks, from
    // another state it marks the unfilled cells it crosses.
    controller->HandleMark({t.startX, 0}, {t.endX, 0});
  }
  EXPECT_THAT(Grid(), ElementsAre(t.after));
  EXPECT_EQ(game().heart, 5 - t.heartsLost);
}

// Names each case after its row in the table, so a failure shows the rule instead of an index.
INSTANTIATE_TEST_SUITE_P(Rules, TransitionTest, ::testing::ValuesIn(kTransitions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RulesTest, ARectangleRangeVisitsColumnByColumnAndStopsAtTheFirstWrongCell) {
  // Before any axis is chosen the controls may pass a rectangle.
  settings().autoFillX = false;
  // (1, 1) is the only empty cell inside the dragged rectangle; (1, 2) belongs to the picture but
  // comes after it.
  Start("rect", {"##.",  //
                 "#..",  //
                 "##."});
  controller->HandleFill({0, 0}, {1, 2});
  // Column 0 fills top to bottom, then column 1 stops at (1, 1).
  EXPECT_THAT(Grid(), ElementsAre("##.", "#!.", "#.."));
  // The refresh lists visited cells in order and ends with the wrong one. (1, 2) is missing
  // because the fill stopped before it.
  EXPECT_EQ(events.back(), "refresh 0,0 0,1 0,2 1,0 1,1");
}

TEST_F(RulesTest, OutOfBoardIndicesAreClampedOntoTheBoard) {
  settings().autoFillX = false;
  Start("line", {"##..#"});
  // On this 5 x 1 board the ends clamp to (0, 0) and (1, 0), so two cells are filled.
  controller->HandleFill({-3, 2}, {1, -1});
  EXPECT_THAT(Grid(), ElementsAre("##..."));
  // Both ends clamp to (4, 0), which leaves a drag of a single cell.
  controller->HandleMark({9, 0}, {7, 4});
  EXPECT_THAT(Grid(), ElementsAre("##..x"));
  // Turned back on so that the empty result below comes from the bounds check and not from the
  // setting.
  settings().autoFillX = true;
  // Each cell lies one step outside the board: left of it, right of it and below it.
  EXPECT_TRUE(controller->CheckingAutoFill(std::vector<Vector2Int>{{-1, 0}, {5, 0}, {0, 1}}).empty());
}

// ---------------------------------------------------------------- hearts, loss, continue

TEST_F(RulesTest, OneWrongActionCostsOneHeartWhateverItsLength) {
  // Without this, a finished row or column would add marks to the grids and refresh lists compared
  // here.
  settings().autoFillX = false;
  Start("line", {"##..#"});
  Given({"....."}, 3);

  controller->HandleFill({0, 0}, {4, 0});
  // On a wrong fill the heart and the signal come before the save, whereas a correct fill saves
  // first. Two good cells and one wrong one cost 3 - 1 = 2 hearts.
  EXPECT_THAT(events, ElementsAre("heart 2 anim", "FillIncorrect", "save game", "refresh 0,0 1,0 2,0"));

  events.clear();
  // (3, 0) is wrong at once, so (4, 0) stays open although it belongs to the picture.
  controller->HandleFill({3, 0}, {4, 0});
  EXPECT_THAT(Grid(), ElementsAre("##!!."));
  EXPECT_EQ(game().heart, 1);
  // Counts the second drag alone, because the events were cleared before it.
  EXPECT_EQ(Count("FillIncorrect"), 1);
}

TEST_F(RulesTest, CorrectFillSavesAndSignalsInOrder) {
  settings().autoFillX = false;
  Start("line", {"##..#"});
  controller->HandleFill({0, 0}, {1, 0});
  // The save comes before the signal, so a listener reacting to the signal finds the fill already
  // stored.
  EXPECT_THAT(events, ElementsAre("save game", "FillCorrect", "refresh 0,0 1,0"));
}

TEST_F(RulesTest, FillThatChangesNothingSavesNothingButStillSignals) {
  settings().autoFillX = false;
  Start("line", {"##..#"});
  Given({"#x!a."});
  // Read after the grid is prepared, so the comparison covers the fill alone.
  const int version = game().Version;
  controller->HandleFill({0, 0}, {3, 0});
  // The refresh carries no cells: all four cells in the drag were already in some other state than
  // unfilled.
  EXPECT_THAT(events, ElementsAre("FillCorrect", "refresh"));
  EXPECT_EQ(game().Version, version);
}

TEST_F(RulesTest, LosingTheLastHeartSignalsTheLossInsteadOfAWrongFill) {
  base::LogCapture log;
  settings().autoFillX = false;
  Start("line", {"##..#"});
  Given({"#...."}, 1);

  // (1, 0) is right and (2, 0) is wrong, which takes the last heart; (3, 0) is not reached.
  controller->HandleFill({1, 0}, {3, 0});

  // No FillIncorrect here: the loss signals take its place. The save follows them, so the stored
  // game already holds zero hearts.
  EXPECT_THAT(events, ElementsAre("heart 0 anim", "lost", "Lose 1 line", "save game", "refresh 1,0 2,0"));
  EXPECT_TRUE(controller->IsLost());
  EXPECT_TRUE(log.Contains("Game over!"));
  // The lost game stays saved, zero hearts included, so the app reopens it.
  auto disk = Reload();
  // Read from a fresh data system, so this checks what reached the disk rather than the
  // controller's memory.
  const auto& saved = disk->Get<game::UserGameData>();
  EXPECT_TRUE(saved.HasSavedGame());
  EXPECT_EQ(saved.heart, 0);
  EXPECT_THAT(fixtures::GridText(saved), ElementsAre("##!.."));
}

TEST_F(RulesTest, ContinueAddsTheRewardHeartsToTheCurrentCount) {
  settings().autoFillX = false;
  Start("square", {"#...#", ".....", ".....", ".....", "....."});  // 5 x 5: 10 reward hearts
  // One heart left, so a single wrong fill brings the count to zero.
  Given({".....", ".....", ".....", ".....", "....."}, 1);
  controller->HandleFill({1, 0}, {1, 0});
  ASSERT_EQ(game().heart, 0);
  events.clear();

  controller->OnContinue();

  EXPECT_EQ(controller->GetRewardHeart(), 10);
  // 0 + 10 = 10 hearts. The new count is saved before it is shown, and it is shown without the
  // animation a lost heart gets.
  EXPECT_THAT(events, ElementsAre("save game", "heart 10 still"));
  EXPECT_EQ(Reload()->Get<game::UserGameData>().heart, 10);
  // Play goes on with the same grid.
  controller->HandleFill({0, 0}, {0, 0});
  // The wrong cell from before the loss is still there; a continue restores hearts, not cells.
  EXPECT_EQ(Grid()[0], "#!...");
}

TEST_F(RulesTest, AllowancesFollowTheBoardsLargerSide) {
  // Five strings of ten characters make 10 columns and 5 rows. Using the smaller side would give
  // 10 hearts instead of 5.
  Start("wide", Rows(5, std::string(10, '#')));  // 10 x 5 uses the 10 row: 5 hearts, 3 cells per hint
  EXPECT_EQ(game().heart, 5);
  EXPECT_EQ(controller->GetNewGameHeart(), 5);
  Start("five", Rows(5, std::string(5, '#')));
  EXPECT_EQ(game().heart, 10);
  Start("twelve", Rows(12, std::string(12, '#')));  // no row for 12: the fallback
  EXPECT_EQ(game().heart, game::InGameHeartConfig::kFallbackHeart);
}

// ---------------------------------------------------------------- automatic marking

TEST_F(RulesTest, FinishingARowAutoMarksItsOpenCellsButNotWrongOnes) {
  // The last picture cell missing from row 3 is at column 13, so the fill below finishes the row.
  Start("row3", fixtures::ReadRows("row3_15x15"));
  auto grid = Grid();
  grid[3] = "##!###x.#.###..";
  Given(grid);

  controller->HandleFill({13, 3}, {13, 3});

  // The user's mark at column 6 turns into an automatic one along with the open cells 7, 9 and 14,
  // while the wrong cell at column 2 keeps its state.
  EXPECT_EQ(Grid()[3], "##!###aa#a####a");
  // Auto-marked cells are redrawn before the filled one; no column was finished.
  EXPECT_EQ(events.back(), "refresh 6,3 7,3 9,3 14,3 13,3");
  // The marks must be part of the same save as the fill, or a restart would bring the row back
  // without them.
  EXPECT_EQ(Reload()->Get<game::UserGameData>().cellStates[3][6], game::CellState::AutoMarked);
}

TEST_F(RulesTest, FinishingARowMarksNothingWithAutoMarkingOff) {
  settings().autoFillX = false;
  Start("row3", fixtures::ReadRows("row3_15x15"));
  auto grid = Grid();
  grid[3] = "##!###x.#.###..";
  Given(grid);

  // The same fill as in the test above, so the difference in the result comes from the setting
  // alone.
  controller->HandleFill({13, 3}, {13, 3});

  // The user's mark at column 6 stays a user mark, and columns 7, 9 and 14 stay open.
  EXPECT_EQ(Grid()[3], "##!###x.#.####.");
  EXPECT_EQ(events.back(), "refresh 13,3");
}

TEST_F(RulesTest, FinishingAColumnAutoMarksItTopToBottom) {
  Start("col", {"#.", "..", "#.", "##"});
  Given({"#.", "..", "..", "#."});
  // Calling the check directly changes nothing here: (0, 2) is still open, so neither its row nor
  // its column is finished.
  const auto changed = controller->CheckingAutoFill(std::vector<Vector2Int>{{0, 2}});
  EXPECT_TRUE(changed.empty());  // column 0 is not finished yet
  // Only the row and column through the changed cell are checked. (1, 0) therefore stays open
  // although row 0 is complete as well: the prepared grid never had that row checked.
  controller->HandleFill({0, 2}, {0, 2});
  // Row 2 and column 0 are finished by this cell.
  EXPECT_THAT(Grid(), ElementsAre("#.", "a.", "#a", "#."));
}

// A picture and the grid expected right after the game starts. A cell is marked when its row or
// its column has no picture cell; in "Wide", (2, 2) stays open because row 2 and column 2 both
// have one.
struct NewBoard {
  const char* name;
  Rows picture;
  Rows markedAtStart;
};

// Lines without a clue are finished from the start, on every row and column of any board shape.
const NewBoard kNewBoards[] = {
    {"Wide", {"#.#.", "....", "#..."}, {".a.a", "aaaa", ".a.a"}},
    {"WiderThanTall", {"#..#.", "#....", "#.#.."}, {".a..a", ".a..a", ".a..a"}},
    {"TallerThanWide", {"#.#", "#..", "...", "#.#", "..."}, {".a.", ".a.", "aaa", ".a.", "aaa"}},
    {"NoPictureAtAll", {"...", "..."}, {"aaa", "aaa"}},
};

class NewBoardTest : public RulesTest, public ::testing::WithParamInterface<NewBoard> {};

// Compares the grid in memory and the one read back, so marks made at the start must also be saved
// before the player's first move.
TEST_P(NewBoardTest, MarksEveryEmptyLineAtTheStart) {
  const NewBoard& b = GetParam();
  Start(b.name, b.picture);
  EXPECT_THAT(Grid(), ElementsAreArray(b.markedAtStart));
  EXPECT_THAT(fixtures::GridText(Reload()->Get<game::UserGameData>()), ElementsAreArray(b.markedAtStart));
}

TEST_P(NewBoardTest, MarksNothingWithAutoMarkingOff) {
  const NewBoard& b = GetParam();
  // Must be set before Start, because the marking under test happens while the new game is set up.
  settings().autoFillX = false;
  Start(b.name, b.picture);
  // npos means the row holds nothing but unfilled cells.
  for (const auto& row : Grid()) EXPECT_EQ(row.find_first_not_of('.'), std::string::npos) << row;
}

INSTANTIATE_TEST_SUITE_P(Rules, NewBoardTest, ::testing::ValuesIn(kNewBoards),
                         [](const auto& info) { return std::string(info.param.name); });

// The old board is 2 x 2 and the new one 3 x 2, so leftovers of the old grid would show in the
// size as well as in the cells.
TEST_F(RulesTest, NewGameSetsLevelHeartsAndAFreshGridOverTheOldGame) {
  Start("old", {"##", "##"});
  controller->HandleFill({0, 0}, {1, 0});
  Start("new", {"#.#", "#.#"});
  EXPECT_EQ(game().levelId, "new");
  // The larger side is 3, which gets the fallback count.
  EXPECT_EQ(game().heart, game::InGameHeartConfig::kFallbackHeart);
  EXPECT_THAT(Grid(), ElementsAre(".a.", ".a."));
  EXPECT_EQ(Reload()->Get<game::UserGameData>().levelId, "new");
}

// ---------------------------------------------------------------- paper mode

TEST_F(RulesTest, PaperModeFillsBlindlyWithoutHeartsOrMarking) {
  settings().paperMode = true;
  Start("plus", {".#.",  //
                 "###",  //
                 ".#."});
  const int hearts = game().heart;

  // (0, 0) and (2, 0) are empty in the picture; outside paper mode the first of them would stop
  // the drag and cost a heart.
  controller->HandleFill({0, 0}, {2, 0});

  EXPECT_THAT(Grid(), ElementsAre("bbb", "...", "..."));
  EXPECT_EQ(game().heart, hearts);
  // The changed cells are reported by the paper event, which comes before the save and replaces
  // the refresh of a checked fill.
  EXPECT_THAT(events, ElementsAre("paper 0,0 1,0 2,0", "save game", "FillCorrect"));
}

TEST_F(RulesTest, PaperModeWinsOnlyWhenTheBlindFillsAreExactlyThePicture) {
  settings().paperMode = true;
  Start("plus", {".#.",  //
                 "###",  //
                 ".#."});
  controller->HandleFill({1, 0}, {1, 2});
  controller->HandleFill({0, 0}, {0, 0});  // one cell too many
  // Starts on the unfilled (0, 1), so the blind fill already at (1, 1) is kept. A drag starting on
  // (1, 1) would erase instead.
  controller->HandleFill({0, 1}, {2, 1});
  // All five picture cells are covered by now, but the extra one at (0, 0) holds back the win.
  EXPECT_EQ(Count("won"), 0);
  EXPECT_THAT(Grid(), ElementsAre("bb.", "bbb", ".b."));

  events.clear();
  controller->HandleFill({0, 0}, {0, 0});  // starting on a blind fill erases it

  // The first save stores the grid with the cell erased, the second stores the cleared game. A
  // winning action sends no FillCorrect.
  EXPECT_THAT(events, ElementsAre("paper 0,0", "save game", "won", "save inventory", "save rate", "save game", "result",
                                  "Win 3 plus"));
  EXPECT_TRUE(controller->IsWon());
}

TEST_F(RulesTest, PaperModeNeedsEveryPictureCell) {
  settings().paperMode = true;
  Start("pair", {"#.#"});
  controller->HandleFill({0, 0}, {0, 0});
  // Every blind fill so far is right, yet (2, 0) is missing, so matching cells alone are not
  // enough.
  EXPECT_FALSE(controller->IsBoardCompleted());
  controller->HandleFill({2, 0}, {2, 0});
  EXPECT_TRUE(controller->IsWon());
}

// ---------------------------------------------------------------- hints

TEST_F(RulesTest, HintSpendsOneAndFillsRandomMissingCells) {
  // Fixed picks make the random choice repeatable; each one is an index into the candidates still
  // left at that moment.
  game::SequenceRandomSource picks({3, 1});
  controller->SetRandomSource(&picks);
  Start("ring", {"#####",    //
                 "#...#",    //
                 "#.#.#",    //
                 "#...#",    //
                 "#####"});  // 5 x 5: two cells per hint
  // Takes (0, 0) out of the candidates, so the first pick counts from (1, 0).
  controller->HandleFill({0, 0}, {0, 0});
  events.clear();

  controller->OnHint();

  // Candidates start at (1,0): pick 3 is (4,0); then pick 1 of the rest is (2,0).
  EXPECT_EQ(Grid()[0], "#.#.#");
  // The hint is paid for and saved before any cell is filled. Each cell then goes through a fill
  // of its own with its own save, and the remaining count is shown once at the end.
  EXPECT_THAT(events, ElementsAre("save inventory", "save game", "FillCorrect", "refresh 4,0", "save game",
                                  "FillCorrect", "refresh 2,0", "hint 4"));
  EXPECT_EQ(Reload()->Get<game::UserInventoryData>().hint, 4);
}

TEST_F(RulesTest, HintOnMarkedCandidatesConsumesAHintAndFillsNothing) {
  Start("marked", {"##.",  //
                   "..#"});
  // The two missing picture cells, (1, 0) and (2, 1), are both marked, and a fill skips cells that
  // are not unfilled.
  Given({"#x.", "..x"});
  controller->OnHint();
  EXPECT_THAT(Grid(), ElementsAre("#x.", "..x"));
  EXPECT_EQ(inventory().hint, 4);
  EXPECT_EQ(Count("save game"), 0);
  // One signal for each candidate tried, although neither changed the grid and so nothing was
  // saved.
  EXPECT_EQ(Count("FillCorrect"), 2);
  EXPECT_EQ(events.back(), "hint 4");
}

TEST_F(RulesTest, HintWithNoneLeftOnlyOffersMore) {
  Start("ring", {"##", "##"});
  inventory().hint = 0;
  controller->OnHint();
  // The exact list shows that no save, fill or count update happens besides the offer.
  EXPECT_THAT(events, ElementsAre("offer"));
  EXPECT_EQ(inventory().hint, 0);
  EXPECT_THAT(Grid(), ElementsAre("..", ".."));
}

TEST_F(RulesTest, HintThatFillsTheLastCellWinsTheGame) {
  Start("pair", {"#.#"});
  controller->HandleFill({0, 0}, {0, 0});
  // Only (2, 0) is left, so the hint runs out of candidates after one fill.
  controller->OnHint();
  EXPECT_TRUE(controller->IsWon());
  EXPECT_EQ(Count("Win 1 pair"), 1);
  // The hint count is still updated after the win, which comes from the fill inside the hint.
  EXPECT_EQ(events.back(), "hint 4");
}

// ---------------------------------------------------------------- win

TEST_F(RulesTest, WinningRecordsTheLevelTheWinAndClearsTheGame) {
  base::LogCapture log;
  Start("boat", {"##.",  //
                 "..#"});
  // Leaves (2, 1) as the one missing cell; clearing the events then isolates the winning move.
  controller->HandleFill({0, 0}, {1, 0});
  events.clear();

  controller->HandleFill({2, 1}, {2, 1});

  // Input stops before the records change; the result runs once the game record is cleared.
  EXPECT_THAT(events, ElementsAre("save game", "won", "save inventory", "save rate", "save game", "result",
                                  "Win 2 boat", "refresh 2,1"));
  // The win takes the place of the ordinary signal, so listeners do not get both for one move.
  EXPECT_EQ(Count("FillCorrect"), 0);
  EXPECT_TRUE(log.Contains("Game completed"));

  auto disk = Reload();
  EXPECT_THAT(disk->Get<game::UserInventoryData>().completedLevelIds, ElementsAre("boat"));
  EXPECT_EQ(disk->Get<game::UserRateData>().winGame, 1);
  EXPECT_FALSE(disk->Get<game::UserGameData>().HasSavedGame());
}

TEST_F(RulesTest, NothingChangesAfterTheWin) {
  Start("pair", {"#.#"});
  // The drag crosses the marked (1, 0) without a heart lost, since only unfilled cells are
  // compared with the picture.
  controller->HandleFill({0, 0}, {2, 0});  // (1,0) was auto-marked at the start
  ASSERT_TRUE(controller->IsWon());
  events.clear();
  controller->HandleFill({0, 0}, {2, 0});
  controller->HandleMark({0, 0}, {2, 0});
  EXPECT_TRUE(events.empty());
  // A second win recorded for the same game would show here as 2.
  EXPECT_EQ(rate().winGame, 1);
}

// ---------------------------------------------------------------- resuming

TEST_F(RulesTest, ResumeKeepsTheSavedHeartsAndGridEvenAtZeroHearts) {
  auto level = fixtures::MakeLevel("line", {"##..#"});
  settings().autoFillX = false;
  controller->NewGame(level);
  // Two wrong cells and no hearts: a state that could be mistaken for a finished game and thrown
  // away.
  Given({"#!!.."}, 0);
  game().Save();

  auto disk = Reload();
  game::GameRules resumed(*disk);
  // True means the saved game was taken up; false would mean a new one was started.
  EXPECT_TRUE(resumed.ResumeGame(level));
  EXPECT_EQ(resumed.UserGameData().heart, 0);
  EXPECT_THAT(fixtures::GridText(resumed.UserGameData()), ElementsAre("#!!.."));
}

TEST_F(RulesTest, HeartsNeverGoBelowZeroOnDiskOrOnScreen) {
  auto level = fixtures::MakeLevel("line", {"##..#"});
  settings().autoFillX = false;
  controller->NewGame(level);
  Given({"....."}, 0);
  game().Save();
  auto disk = Reload();
  game::GameRules resumed(*disk);
  ASSERT_TRUE(resumed.ResumeGame(level));
  resumed.HandleFill({2, 0}, {2, 0});  // wrong
  // The count stays at 0 in memory, and the next check reads the same from disk.
  EXPECT_EQ(resumed.UserGameData().heart, 0);
  EXPECT_EQ(Reload()->Get<game::UserGameData>().heart, 0);
  // A continue after that grants exactly the reward.
  resumed.OnContinue();
  // Had the count slipped to -1, the reward added to it would leave one heart too few.
  EXPECT_EQ(resumed.UserGameData().heart, resumed.GetRewardHeart());

  // An old file holding -1 resumes at 0.
  auto old = Reload();
  // Sets the value in the loaded record directly, as play itself stops at zero; resuming has to
  // raise it.
  old->Get<game::UserGameData>().heart = -1;
  game::GameRules fromOld(*old);
  ASSERT_TRUE(fromOld.ResumeGame(level));
  EXPECT_EQ(fromOld.UserGameData().heart, 0);
}

TEST_F(RulesTest, SavedGridOfAnotherSizeStartsANewGameOfTheLevel) {
  base::LogCapture log;
  // Both levels share the id "grown", so the saved game is found and only the size of its grid, 2
  // x 2 against 3 x 3, rules it out.
  controller->NewGame(fixtures::MakeLevel("grown", {"#.", ".#"}));
  controller->HandleFill({0, 0}, {0, 0});

  auto grown = fixtures::MakeLevel("grown", {"#..", ".#.", "..#"});
  EXPECT_FALSE(controller->ResumeGame(grown));

  EXPECT_EQ(log.Count("does not match", base::LogLevel::Warning), 1);
  // Every row and column of the new picture has a cell, so nothing is marked at the start and the
  // grid is all open.
  EXPECT_THAT(Grid(), ElementsAre("...", "...", "..."));
  EXPECT_EQ(game().heart, controller->GetNewGameHeart());
  // The fill now works on the new grid instead of reading past the old one.
  controller->HandleFill({2, 2}, {2, 2});
  EXPECT_EQ(Grid()[2][2], '#');
}

TEST_F(RulesTest, ResumeWithoutASavedGameOfThatLevelStartsANewOne) {
  controller->NewGame(fixtures::MakeLevel("a", {"##"}));
  controller->HandleFill({0, 0}, {1, 0});  // won: the saved game is cleared
  // The id is the same as before, but the win cleared the record, so there is nothing to resume.
  EXPECT_FALSE(controller->ResumeGame(fixtures::MakeLevel("a", {"##"})));
  EXPECT_TRUE(game().HasSavedGame());
  // The win belongs to the finished game and must not carry over, or the new one would refuse
  // input.
  EXPECT_FALSE(controller->IsWon());
  EXPECT_THAT(Grid(), ElementsAre(".."));
}

TEST_F(RulesTest, RulesDoNothingBeforeALevelIsSet) {
  // No Start in this test: both calls have to return before they use a level or a grid that is not
  // there.
  controller->HandleFill({0, 0}, {3, 3});
  controller->HandleMark({0, 0}, {3, 3});
  EXPECT_TRUE(events.empty());
}

}  // namespace
