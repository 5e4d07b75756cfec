#include "board/BoardUI.h"

#include <gtest/gtest.h>

#include <cmath>

#include "BoardFixture.h"
#include "core/Signals.h"
#include "engine/ui/Text.h"

namespace game {
namespace {

using testing::BoardFixture;

void ExpectPixel(const engine::Pixel& p, const engine::Color& c, const char* what, int tolerance = 3) {
  auto ch = [](float v) { return static_cast<int>(std::lround(v * 255)); };
  EXPECT_NEAR(p.r, ch(c.r), tolerance) << what;
  EXPECT_NEAR(p.g, ch(c.g), tolerance) << what;
  EXPECT_NEAR(p.b, ch(c.b), tolerance) << what;
}

engine::Pixel At(BoardFixture& f, engine::Vec2 p) {
  return f.app.ReadPixel(static_cast<int>(p.x), static_cast<int>(p.y));
}

// A 15 × 15 picture with an empty first column, so marks and wrong fills have somewhere to go.
std::vector<std::string> Picture15() {
  std::vector<std::string> rows(15, "." + std::string(14, '#'));
  return rows;
}

TEST(BoardUITest, Rendered15x15ShowsFillsMarksWrongCellsAndThickLines) {
  BoardFixture f(Picture15(), {0.2f, 0.6f, 0.3f, 1});
  f.Set(3, 2, CellState::Filled);
  f.Set(0, 4, CellState::UserMarked);
  f.Set(0, 7, CellState::Wrong);
  f.Set(6, 9, CellState::BlindFilled);
  f.Build();
  f.app.Step(1);
  const float a = f.helper.CellSize;
  ExpectPixel(At(f, f.CellCentre(3, 2) + engine::Vec2{a / 4, 0}), {0.2f, 0.6f, 0.3f}, "filled cell in the picture's colour");
  ExpectPixel(At(f, f.CellCentre(6, 9) + engine::Vec2{a / 4, 0}), f.settings.highlightColor, "blind fill in the highlight colour");
  ExpectPixel(At(f, f.CellCentre(0, 4)), {0.42f, 0.47f, 0.56f}, "mark's X crosses at the centre", 12);
  ExpectPixel(At(f, f.CellCentre(0, 4) + engine::Vec2{a / 4, 0}), engine::Color::White(), "mark's X leaves the sides open", 12);
  ExpectPixel(At(f, f.CellCentre(0, 7)), {0.80f, 0.16f, 0.18f}, "wrong cell's red X", 12);
  ExpectPixel(At(f, f.CellCentre(5, 5)), engine::Color::White(), "unfilled cell shows the board");
  // Line 5 is thick (6 units, bigLineColor), line 4 thin; both drawn over the cells.
  const float top = f.helper.CanvasSize.y + f.helper.BoardStartPos.y;
  const float x5 = f.helper.BoardStartPos.x + 5 * a;
  ExpectPixel(At(f, {x5 + 2, top - a * 1.5f}), f.configs.bigLineColor, "thick column line 5");
  ExpectPixel(At(f, {x5 - 2.5f, top - a * 1.5f}), f.configs.bigLineColor, "thick line is 6 wide");
  ExpectPixel(At(f, {f.helper.BoardStartPos.x + a * 3.5f, top - 10 * a + 2}), f.configs.bigLineColor, "thick row line 10");
  ExpectPixel(At(f, {f.helper.BoardStartPos.x + 4 * a, top - a * 1.5f}), f.configs.smallLineColor, "thin line 4");
  ExpectPixel(At(f, {f.helper.BoardStartPos.x + 4 * a + 3, top - a * 1.5f}), engine::Color::White(), "thin line is 2 wide");
  // Borders lie outside the cells.
  ExpectPixel(At(f, {f.helper.BoardStartPos.x - 2.5f, top - a * 7}), f.configs.bigLineColor, "left border");
  ExpectPixel(At(f, {f.helper.BoardStartPos.x + a * 7, top + 2.5f}), f.configs.bigLineColor, "top border");
}

TEST(BoardUITest, CellViewsFollowStatesAndColourSettings) {
  BoardFixture f(Picture15(), {0.2f, 0.6f, 0.3f, 1});
  f.Set(3, 2, CellState::Filled);
  f.Set(4, 2, CellState::BlindFilled);
  f.Set(0, 4, CellState::AutoMarked);
  f.Set(0, 7, CellState::Wrong);
  BoardUI& b = f.Build();
  EXPECT_FALSE(b.GetCellUI({5, 5})->Node()->ActiveSelf());
  EXPECT_EQ(b.GetCellUI({3, 2})->Node()->Name(), "Cell_3_2");
  EXPECT_EQ(b.GetCellUI({3, 2})->GetImage()->sprite, b.GetCellUI({4, 2})->GetImage()->sprite);
  EXPECT_EQ(b.GetCellUI({3, 2})->GetImage()->color, (engine::Color{0.2f, 0.6f, 0.3f, 1}));
  // A blind fill shows the highlight colour even in colour mode, right or wrong.
  EXPECT_EQ(b.GetCellUI({4, 2})->GetImage()->color, f.settings.highlightColor);
  f.Set(0, 3, CellState::BlindFilled);  // column 0 is empty in the picture
  b.UpdateCellUI({0, 3}, false);
  EXPECT_EQ(b.GetCellUI({0, 3})->GetImage()->color, f.settings.highlightColor);

  f.settings.colorMode = false;
  f.settings.highlightColor = {0.1f, 0.3f, 0.9f, 1};
  SignalHub::Emit(HighlightColorChangedSignal{});
  EXPECT_EQ(b.GetCellUI({3, 2})->GetImage()->color, f.settings.highlightColor);
  EXPECT_EQ(b.GetCellUI({4, 2})->GetImage()->color, f.settings.highlightColor);
  EXPECT_EQ(b.GetCellUI({0, 4})->GetImage()->color, engine::Color::White());
  EXPECT_EQ(b.GetCellUI({0, 7})->GetImage()->color, engine::Color::White());
  b.SwitchColor();
  EXPECT_TRUE(f.settings.colorMode);
  EXPECT_EQ(b.GetCellUI({3, 2})->GetImage()->color, (engine::Color{0.2f, 0.6f, 0.3f, 1}));

  // A cell changed by the rules shows after a refresh; Unfilled hides it again.
  f.Set(5, 5, CellState::Filled);
  const Vector2Int changed[] = {{5, 5}};
  b.UpdateCellUI(changed, false, false);
  EXPECT_TRUE(b.GetCellUI({5, 5})->Node()->ActiveSelf());
  f.Set(5, 5, CellState::Unfilled);
  b.UpdateCellUI({5, 5}, false);
  EXPECT_FALSE(b.GetCellUI({5, 5})->Node()->ActiveSelf());
}

TEST(BoardUITest, SelectionFrameIsTheSameInBothDirections) {
  BoardFixture f(Picture15());
  BoardUI& b = f.Build();
  const float a = f.helper.CellSize;
  b.ShowFillSelection({2, 4}, {6, 4}, true);
  const auto& rt = b.SelectionUI()->Node()->Rect();
  const engine::Vec2 pos = rt.anchoredPosition, size = rt.sizeDelta;
  EXPECT_EQ(size, (engine::Vec2{5 * 207.0f, 207}));
  EXPECT_FLOAT_EQ(rt.localScale.x, a / 207);
  EXPECT_NEAR(pos.x, 2 * a, 1e-3);
  EXPECT_NEAR(pos.y, -4 * a, 1e-3);
  const auto fillSprite = b.SelectionUI()->sprite;
  b.ShowFillSelection({6, 4}, {2, 4}, true);
  EXPECT_EQ(rt.anchoredPosition, pos);
  EXPECT_EQ(rt.sizeDelta, size);
  b.ShowFillSelection({3, 9}, {3, 9}, false);
  EXPECT_EQ(rt.sizeDelta, (engine::Vec2{207, 207}));
  EXPECT_NE(b.SelectionUI()->sprite, fillSprite);
  // Columns upwards.
  b.ShowFillSelection({3, 9}, {3, 6}, true);
  EXPECT_EQ(rt.sizeDelta, (engine::Vec2{207, 4 * 207.0f}));
  EXPECT_NEAR(rt.anchoredPosition.y, -6 * a, 1e-3);
  b.HideFillSelection();
  EXPECT_FALSE(b.SelectionUI()->Node()->ActiveSelf());
}

// Row 0 of this 5 × 5 picture is 11101: clue 3 1.
std::vector<std::string> Picture5() { return {"###.#", "#####", ".....", "#.#.#", "....."}; }

TEST(BoardUITest, NormalRefreshGreysFinishedRunsThenTheLine) {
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

    const Vector2Int first[] = {{0, 0}, {1, 0}, {2, 0}};
    for (auto c : first) f.Set(c.x, c.y, CellState::Filled);
    b.UpdateCellUI(first, true, true);
    EXPECT_FLOAT_EQ(row.NumberAlpha(0), autoCheck ? grey : 1.0f);
    EXPECT_FLOAT_EQ(row.NumberAlpha(1), 1.0f);
    EXPECT_EQ(row.BackgroundColor(), f.configs.hintColorNormal);
    EXPECT_FALSE(row.IsDisable());

    f.Set(4, 0, CellState::Filled);
    const Vector2Int last[] = {{4, 0}};
    b.UpdateCellUI(last, true, true);
    EXPECT_FLOAT_EQ(row.NumberAlpha(0), grey);
    EXPECT_FLOAT_EQ(row.NumberAlpha(1), grey);
    EXPECT_EQ(row.BackgroundColor(), f.configs.hintColorDisabled);
    // Column 4 is 2 1 (rows 0-1 and 3): half of its first run is not finished.
    EXPECT_FLOAT_EQ(b.GetColumnHint(4)->NumberAlpha(0), 1.0f);
    f.Set(4, 1, CellState::Filled);
    const Vector2Int below[] = {{4, 1}};
    b.UpdateCellUI(below, true, true);
    EXPECT_FLOAT_EQ(b.GetColumnHint(4)->NumberAlpha(0), autoCheck ? grey : 1.0f);
    EXPECT_FLOAT_EQ(b.GetColumnHint(4)->NumberAlpha(1), 1.0f);
  }
}

TEST(BoardUITest, SwitchingAutoCheckOffRestoresRunsButKeepsFinishedLines) {
  BoardFixture f(Picture5());
  BoardUI& b = f.Build();
  for (int x : {0, 1, 2, 4}) f.Set(x, 0, CellState::Filled);  // row 0 finished
  for (int x : {0, 1, 2}) f.Set(x, 1, CellState::Filled);     // row 1: 5, not finished
  f.Set(0, 3, CellState::Filled);                              // row 3: 1 1 1, first run only
  b.UpdateAllHintUIs();
  const float grey = f.configs.hintNumberColorDisabled.a;
  ASSERT_FLOAT_EQ(b.GetRowHint(3)->NumberAlpha(0), grey);
  f.settings.autoCheck = false;
  SignalHub::Emit(AutoCheckChangedSignal{});
  EXPECT_FLOAT_EQ(b.GetRowHint(3)->NumberAlpha(0), 1.0f);
  EXPECT_FLOAT_EQ(b.GetRowHint(0)->NumberAlpha(0), grey);
  EXPECT_TRUE(b.GetRowHint(0)->IsDisable());
}

TEST(BoardUITest, PaperModeStatesOnTheListedLine) {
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
  f.Set(1, 2, CellState::BlindFilled);
  const Vector2Int one[] = {{1, 2}};
  b.UpdateCellUIPaperMode(one);
  EXPECT_EQ(b.GetRowHint(2)->BackgroundColor(), f.configs.hintColorWrong);
}

TEST(BoardUITest, SelectionColoursCoveredCluesAndRestoresThem) {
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
  EXPECT_EQ(b.GetRowHint(0)->BackgroundColor(), f.configs.hintColorWrong);
  EXPECT_EQ(b.GetColumnHint(3)->BackgroundColor(), f.configs.hintColorNormal);
}

TEST(BoardUITest, CountIndicatorFollowsTheFingerAndStaysOnScreen) {
  BoardFixture f(Picture15(), {0.9f, 0.2f, 0.3f, 1}, 1080, 2400);
  BoardUI& b = f.Build();
  auto* ind = b.SelectingIndicator();
  auto& rt = ind->GetRect();
  const float w = rt.sizeDelta.x;
  b.ShowSelectingIndicator("3", {500, 1000}, true);
  EXPECT_TRUE(ind->Node()->ActiveSelf());
  EXPECT_EQ(rt.anchoredPosition, (engine::Vec2{500, 1000 - 2400 + 200}));
  EXPECT_TRUE(ind->IsShowingNormal());
  b.ShowSelectingIndicator("3", {2, 2390}, false);  // Mark: the cancel background
  EXPECT_FALSE(ind->IsShowingNormal());
  EXPECT_FLOAT_EQ(rt.anchoredPosition.x, w / 2);
  EXPECT_FLOAT_EQ(rt.anchoredPosition.y, -w / 2 - f.helper.SafeAreaTop);
  b.ShowSelectingIndicator("3", {1079, 0}, true);
  EXPECT_FLOAT_EQ(rt.anchoredPosition.x, f.helper.CanvasSize.x - w / 2);
  EXPECT_FLOAT_EQ(rt.anchoredPosition.y, -2400 + 200);

  // Off the board: the X pulses once; back on: the count again.
  f.app.Step(30);
  b.ShowCancelIndicator({500, 1000});
  EXPECT_EQ(ind->CurrentText(), "<b>X");
  f.app.Step(2);
  EXPECT_GT(rt.localScale.x, 1.0f);  // pulsing
  f.app.Step(30);
  b.ShowCancelIndicator({510, 1000});
  f.app.Step(2);
  EXPECT_FLOAT_EQ(rt.localScale.x, 1.0f);  // no second pulse
  b.ShowSelectingIndicator("4", {510, 1000}, true);
  EXPECT_EQ(ind->CurrentText(), "4");
  b.HideFillSelection();
  EXPECT_FALSE(ind->Node()->ActiveSelf());
}

TEST(BoardUITest, WrongFillPopsTheHeartOverTheCell) {
  BoardFixture f(Picture15());
  BoardUI& b = f.Build();
  f.Set(0, 6, CellState::Wrong);
  const Vector2Int cells[] = {{0, 6}};
  b.UpdateCellUI(cells, true, true);
  auto& heart = b.LoseHeartUI()->Rect();
  const float a = f.helper.CellSize;
  EXPECT_NEAR(heart.anchoredPosition.x, a / 2, 1e-3);
  EXPECT_NEAR(heart.anchoredPosition.y, -6 * a, 1e-3);
  EXPECT_FLOAT_EQ(heart.localScale.x, 0);
  f.app.StepSeconds(0.6);
  EXPECT_NEAR(heart.localScale.x, 1.0f, 1e-3);
  f.app.StepSeconds(1.0);
  EXPECT_FLOAT_EQ(heart.localScale.x, 0);
  // Marks never animate.
  f.Set(0, 8, CellState::UserMarked);
  b.UpdateCellUI({0, 8}, true);
  f.app.Step(10);
  EXPECT_FLOAT_EQ(heart.localScale.x, 0);
}

}  // namespace
}  // namespace game

namespace game {
namespace {

TEST(BoardUITest, AGridThatDoesNotFitLeavesTheBoardEmpty) {
  testing::BoardFixture f(Picture5());
  f.game.cellStates.pop_back();  // a saved grid of the wrong size
  base::LogCapture log;
  BoardUI& b = f.Build();
  EXPECT_TRUE(log.Contains("does not fit"));
  b.UpdateCellUI({0, 0}, true);
  const Vector2Int cells[] = {{0, 0}, {7, 1}};
  b.UpdateCellUI(cells, true, true);
  b.UpdateCellUIPaperMode(cells);
  b.ShowFillSelection({0, 0}, {3, 0}, true);
  b.HideFillSelection();
  b.OnZoomMoved(MultiTouchEvent{});
  b.UpdateBoardPositionDpad({1, 1});
  EXPECT_EQ(b.RowHintCount(), 0);
}

TEST(BoardUITest, CellsOutsideTheBoardAreIgnored) {
  testing::BoardFixture g(Picture5());
  BoardUI& ok = g.Build();
  const Vector2Int outside[] = {{-1, 0}, {5, 2}, {2, 5}, {0, -3}};
  ok.UpdateCellUI(outside, true, true);
  ok.UpdateCellUIPaperMode(outside);
  ok.ShowLoseHeartAnim({9, 9});
  EXPECT_FLOAT_EQ(ok.LoseHeartUI()->Rect().localScale.x, 0);
}

}  // namespace
}  // namespace game
