// The whole board through its public calls: bad input is ignored.
#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "board/BoardUI.h"
#include "base/Log.h"

namespace game {
namespace {

using testing::Picture5;

// With four saved rows for a five-row picture, setup logs the mismatch and creates no clues. The
// calls after it must then cope with a board that has no cells.
TEST(BoardUITest, AGridThatDoesNotFitLeavesTheBoardEmpty) {
  testing::BoardFixture f(Picture5());
  f.game.cellStates.pop_back();  // a saved grid of the wrong size
  // Capturing has to start before Build, which is where the message is logged.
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

// Indices run from 0 to 4, so {5, 2} and {2, 5} are just one step outside.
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
