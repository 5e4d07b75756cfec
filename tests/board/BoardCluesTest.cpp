// The clue strips: the puzzle module's answers shown as clue looks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "BoardFixture.h"
#include "board/BoardUI.h"
#include "data/SettingsTable.h"
#include "game/Signals.h"
#include "engine/ui/Text.h"

namespace game {
namespace {

using testing::At;
using testing::BoardFixture;
using testing::ExpectPixel;
using testing::Picture15;
using testing::Picture5;

// Row 0 reads 3 1. With auto check on, a finished run greys by itself; with it off, the numbers
// keep their full alpha until the whole line is finished.
TEST(BoardCluesTest, NormalRefreshGreysFinishedRunsThenTheLine) {
  for (bool autoCheck : {true, false}) {
    SCOPED_TRACE(autoCheck ? "autoCheck on" : "autoCheck off");
    BoardFixture f(Picture5());
    f.settings.autoCheck = autoCheck;
    BoardUI& b = f.Build();
    HintUI& row = *b.GetRowHint(0);
    ASSERT_EQ(row.NumberCount(), 2);
    const float grey = f.configs.hintNumberColorDisabled.a;
    // Empty lines are finished from the start.
    EXPECT_TRUE(b.GetRowHint(2)->IsDisable());
    EXPECT_EQ(b.GetRowHint(2)->BackgroundColor(), f.configs.hintColorDisabled);

    // Cells 0 to 2 complete the 3 while the 1 is still open, so at most the first number may grey
    // and the line keeps its normal background.
    const Vector2Int first[] = {{0, 0}, {1, 0}, {2, 0}};
    for (auto c : first) f.Set(c.x, c.y, CellState::Filled);
    b.UpdateCellUI(first, true, true);
    EXPECT_FLOAT_EQ(row.NumberAlpha(0), autoCheck ? grey : 1.0f);
    EXPECT_FLOAT_EQ(row.NumberAlpha(1), 1.0f);
    EXPECT_EQ(row.BackgroundColor(), f.configs.hintColorNormal);
    EXPECT_FALSE(row.IsDisable());

    // Cell 4 completes the line, so both numbers grey and the background changes whatever auto
    // check says.
    f.Set(4, 0, CellState::Filled);
    const Vector2Int last[] = {{4, 0}};
    b.UpdateCellUI(last, true, true);
    EXPECT_FLOAT_EQ(row.NumberAlpha(0), grey);
    EXPECT_FLOAT_EQ(row.NumberAlpha(1), grey);
    EXPECT_EQ(row.BackgroundColor(), f.configs.hintColorDisabled);
    // Column 4 is 2 1 (rows 0-1 and 3): half of its first run is not finished.
    EXPECT_FLOAT_EQ(b.GetColumnHint(4)->NumberAlpha(0), 1.0f);
    // Together with (4, 0) this completes the column's run of 2. The 1 in row 3 is still open, so
    // the line is unfinished and the 2 greys only with auto check on.
    f.Set(4, 1, CellState::Filled);
    const Vector2Int below[] = {{4, 1}};
    b.UpdateCellUI(below, true, true);
    EXPECT_FLOAT_EQ(b.GetColumnHint(4)->NumberAlpha(0), autoCheck ? grey : 1.0f);
    EXPECT_FLOAT_EQ(b.GetColumnHint(4)->NumberAlpha(1), 1.0f);
  }
}

TEST(BoardCluesTest, SwitchingAutoCheckOffRestoresRunsButKeepsFinishedLines) {
  BoardFixture f(Picture5());
  BoardUI& b = f.Build();
  for (int x : {0, 1, 2, 4}) f.Set(x, 0, CellState::Filled);  // row 0 finished
  for (int x : {0, 1, 2}) f.Set(x, 1, CellState::Filled);     // row 1: 5, not finished
  f.Set(0, 3, CellState::Filled);                             // row 3: 1 1 1, first run only
  // The cells were set after Build, so the clues are refreshed here before the first read.
  b.UpdateAllHintUIs();
  const float grey = f.configs.hintNumberColorDisabled.a;
  ASSERT_FLOAT_EQ(b.GetRowHint(3)->NumberAlpha(0), grey);
  f.settings.autoCheck = false;
  // Auto check is already off at this point, but the signal names another setting. The clues must
  // react to the key they are sent, not to whatever the settings hold by then.
  SignalHub::Emit(SettingChangedSignal{std::string(setting_keys::kShowDpad)});
  EXPECT_FLOAT_EQ(b.GetRowHint(3)->NumberAlpha(0), grey) << "another setting's change is not auto check's";
  SignalHub::Emit(SettingChangedSignal{std::string(setting_keys::kAutoCheck)});
  EXPECT_FLOAT_EQ(b.GetRowHint(3)->NumberAlpha(0), 1.0f);
  // Row 0 is finished as a whole, so its grey does not depend on auto check and survives the
  // switch.
  EXPECT_FLOAT_EQ(b.GetRowHint(0)->NumberAlpha(0), grey);
  EXPECT_TRUE(b.GetRowHint(0)->IsDisable());
}

// Against the clue 3 1, a run of 2 can still grow, so the line stays Normal; a run of 4 fits
// nowhere, so it turns Wrong; cells 0, 1, 2 and 4 match. A match greys both numbers together but
// leaves the background Normal, unlike a finished line in normal mode.
TEST(BoardCluesTest, PaperModeStatesOnTheListedLine) {
  BoardFixture f(Picture5());
  f.settings.paperMode = true;
  BoardUI& b = f.Build();
  HintUI& row = *b.GetRowHint(0);
  const float grey = f.configs.hintNumberColorDisabled.a;
  struct Step {
    std::vector<int> filled;
    engine::Color background;
    float alpha;
  } steps[] = {
      {{0, 1}, f.configs.hintColorNormal, 1.0f},
      {{0, 1, 2, 3}, f.configs.hintColorWrong, 1.0f},
      {{0, 1, 2, 4}, f.configs.hintColorNormal, grey},
  };
  // Each step writes all five cells of the row, clearing those not listed, so no fill is carried
  // over from the step before.
  for (const auto& s : steps) {
    std::vector<Vector2Int> cells;
    for (int x = 0; x < 5; ++x) {
      const bool on = std::find(s.filled.begin(), s.filled.end(), x) != s.filled.end();
      f.Set(x, 0, on ? CellState::BlindFilled : CellState::Unfilled);
      cells.push_back({x, 0});
    }
    b.UpdateCellUIPaperMode(cells);
    EXPECT_EQ(row.BackgroundColor(), s.background) << s.filled.size();
    EXPECT_FLOAT_EQ(row.NumberAlpha(0), s.alpha);
    EXPECT_FLOAT_EQ(row.NumberAlpha(1), s.alpha);
  }
  // The empty row 2 stays Normal until a cell in it is filled.
  EXPECT_EQ(b.GetRowHint(2)->BackgroundColor(), f.configs.hintColorNormal);
  // An empty line has no run that a fill could belong to, so a single filled cell already makes it
  // Wrong.
  f.Set(1, 2, CellState::BlindFilled);
  const Vector2Int one[] = {{1, 2}};
  b.UpdateCellUIPaperMode(one);
  EXPECT_EQ(b.GetRowHint(2)->BackgroundColor(), f.configs.hintColorWrong);
}

// The selected colour covers Normal and Wrong clues, but a Disable clue keeps its own background.
// The selection from (2, 0) to (2, 1) touches rows 0 and 1 and column 2; column 1 lies outside it.
TEST(BoardCluesTest, SelectionColoursCoveredCluesAndRestoresThem) {
  BoardFixture f(Picture5());
  f.settings.paperMode = true;
  BoardUI& b = f.Build();
  b.GetRowHint(0)->SetState(HintUIState::Wrong);
  b.GetRowHint(1)->SetState(HintUIState::Disable);
  b.ShowFillSelection({2, 0}, {2, 1}, true);
  EXPECT_EQ(b.GetRowHint(0)->BackgroundColor(), f.configs.hintColorSelected);
  EXPECT_EQ(b.GetRowHint(1)->BackgroundColor(), f.configs.hintColorDisabled);
  EXPECT_EQ(b.GetColumnHint(2)->BackgroundColor(), f.configs.hintColorSelected);
  EXPECT_EQ(b.GetColumnHint(1)->BackgroundColor(), f.configs.hintColorNormal);
  // Moving the selection un-selects what it left.
  b.ShowFillSelection({3, 0}, {3, 0}, true);
  EXPECT_EQ(b.GetColumnHint(2)->BackgroundColor(), f.configs.hintColorNormal);
  b.HideFillSelection();
  // Row 0 was Wrong before it was selected. Hiding the selection must bring that state back, not
  // reset the clue to Normal.
  EXPECT_EQ(b.GetRowHint(0)->BackgroundColor(), f.configs.hintColorWrong);
  EXPECT_EQ(b.GetColumnHint(3)->BackgroundColor(), f.configs.hintColorNormal);
}

// The looks chosen from the puzzle module's answers, on one clue of a real board.
TEST(BoardCluesTest, BlindCheckAnswersChooseStateAndNumbers) {
  BoardFixture f(Picture5());
  BoardUI& b = f.Build();
  HintUI& hint = *b.GetRowHint(0);
  const float grey = f.configs.hintNumberColorDisabled.a;
  struct Case {
    LineRules::BlindCheck check;
    bool hasRuns;
    HintUIState state;
    float alpha;
  } cases[] = {
      {{false, true}, true, HintUIState::Normal, 1.0f},
      {{false, false}, true, HintUIState::Wrong, 1.0f},
      {{true, true}, true, HintUIState::Normal, grey},
  };
  // All cases run on the same clue, so their order counts: the last one also shows that a match
  // clears the Wrong state left by the case before it.
  for (const auto& c : cases) {
    BoardClues::ShowBlindCheck(hint, c.check, c.hasRuns);
    EXPECT_EQ(hint.LastState(), c.state) << c.check.matchesClue << c.check.fits;
    EXPECT_FLOAT_EQ(hint.NumberAlpha(0), c.alpha) << c.check.matchesClue << c.check.fits;
  }
  // Without runs there are no numbers to grey; the state still follows.
  HintUI& empty = *b.GetRowHint(2);
  BoardClues::ShowBlindCheck(empty, {false, false}, false);
  EXPECT_EQ(empty.LastState(), HintUIState::Wrong);
}

TEST(BoardCluesTest, ProgressAnswersGreyRunsOnlyWithAutoCheck) {
  BoardFixture f(Picture5());
  BoardUI& b = f.Build();
  HintUI& hint = *b.GetRowHint(3);  // 1 1 1
  const float grey = f.configs.hintNumberColorDisabled.a;
  // Bit i of the mask stands for run i, so 0b010 marks only the middle 1 as finished. The false
  // beside it says that the line as a whole is not.
  BoardClues::ShowProgress(hint, {0b010, false}, 3, false);
  EXPECT_FLOAT_EQ(hint.NumberAlpha(1), 1.0f);
  BoardClues::ShowProgress(hint, {0b010, false}, 3, true);
  EXPECT_FLOAT_EQ(hint.NumberAlpha(0), 1.0f);
  EXPECT_FLOAT_EQ(hint.NumberAlpha(1), grey);
  EXPECT_EQ(hint.LastState(), HintUIState::Normal);
  // With the line finished, the numbers grey and the clue is disabled even though auto check is
  // off.
  BoardClues::ShowProgress(hint, {0b111, true}, 3, false);
  EXPECT_EQ(hint.LastState(), HintUIState::Disable);
  EXPECT_FLOAT_EQ(hint.NumberAlpha(2), grey);
}

}  // namespace
}  // namespace game
