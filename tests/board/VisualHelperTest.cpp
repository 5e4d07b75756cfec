/*
 * Pins the board layout arithmetic to worked numbers: canvas size, safe-area insets, board and
 * hint-strip geometry, the result picture, touch-to-cell lookup and the reading of the config
 * values behind them. A VisualHelper has its canvas and insets after construction, but the board
 * fields depend on a level size, so the board tests call InitBoardSizes first. Layout positions
 * count y from the top as negative numbers, while touches count it upward from the bottom. The
 * last test holds the SafeAreaSpace spacers to the same insets as VisualHelper.
 */
#include "board/VisualHelper.h"

#include <gtest/gtest.h>

#include "board/VisualConfigs.h"

namespace game {
namespace {

// Fixed numbers, so retuning the shipped asset never changes what these tests expect.
VisualConfigs TestConfigs(float maxBoardSizeX = 790) {
  // Fields not set here keep their defaults. On a 1080-unit canvas these numbers leave 1080 - 250
  // - 24 = 806 units for the board.
  VisualConfigs c;
  c.minHorizontalHintWidth = 250;
  c.minVerticalHintHeight = 320;
  c.boardOffsetRight = 24;
  c.maxBoardSizeX = maxBoardSizeX;
  c.maxBoardSizeY = 1000;
  c.gameUIOffset = 40;
  c.resultBoardCellOffset = 40;
  return c;
}

// Only one axis grows beyond 1080 × 1920. A screen narrower than 9:16 keeps the width, so 1440 ×
// 3200 becomes 1080 × 2400; a wider one keeps the height, so 1536 × 2048 becomes 1920 × 0.75 =
// 1440 across.
TEST(VisualHelperTest, CanvasFollowsTheScreenOnOneAxis) {
  const VisualConfigs cfg = TestConfigs();
  struct Case {
    float w, h;
    engine::Vec2 canvas;
  } cases[] = {{1080, 1920, {1080, 1920}},
               {1080, 2400, {1080, 2400}},
               {1536, 2048, {1440, 1920}},
               {720, 1280, {1080, 1920}},
               {1440, 3200, {1080, 2400}}};
  for (const auto& c : cases) {
    VisualHelper v(cfg, ScreenMetrics::Full(c.w, c.h));
    EXPECT_FLOAT_EQ(v.CanvasSize.x, c.canvas.x) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(v.CanvasSize.y, c.canvas.y) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(v.ScreenRatio, c.w / c.h);
    EXPECT_FLOAT_EQ(v.SafeAreaTop, 0);
  }
}

// The safe rectangle is x, y, width and height in pixels, with y counted from the bottom. The top
// inset is what remains above it: 2400 - 60 - 2240 = 100.
TEST(VisualHelperTest, SafeAreaInsetsInLayoutUnits) {
  const VisualConfigs cfg = TestConfigs();
  // Narrow phone with a notch of 100 px and a home bar of 60 px: factor 1 on both axes.
  VisualHelper phone(cfg, {1080, 2400, {0, 60, 1080, 2240}});
  EXPECT_FLOAT_EQ(phone.SafeAreaTop, 100);
  EXPECT_FLOAT_EQ(phone.SafeAreaBottom, 60);
  EXPECT_FLOAT_EQ(phone.SafeAreaLeft, 0);
  EXPECT_FLOAT_EQ(phone.SafeAreaRight, 0);
  // Tablet: vertical factor 1920/2048; the horizontal one comes from 1080 × 0.5625 / 0.75 = 810.
  VisualHelper tablet(cfg, {1536, 2048, {48, 0, 1440, 1948}});
  EXPECT_FLOAT_EQ(tablet.SafeAreaTop, 93.75f);
  EXPECT_FLOAT_EQ(tablet.SafeAreaBottom, 0);
  // Both sides leave 48 px, since 1536 - 48 - 1440 = 48. That becomes 25.3125 units, not the 45
  // that the canvas factor 1440 / 1536 would give.
  EXPECT_FLOAT_EQ(tablet.SafeAreaLeft, 48 * 810.0f / 1536);
  EXPECT_FLOAT_EQ(tablet.SafeAreaRight, 48 * 810.0f / 1536);
}

// One table row: a screen, a width cap and a level size, then the expected results in layout
// units. The rows fill the fields by position, so reordering the floats would shift the numbers
// without a compile error.
struct LayoutCase {
  const char* name;
  ScreenMetrics screen;
  float maxBoardSizeX;
  Vector2Int level;
  float boardW, boardH, cell, hintW;
  engine::Vec2 boardStart, vHintStart;
  float gameUiY;
};

// The row strip gets what the board and its right offset leave: 1080 - 790 - 24 = 266. The
// controls start 40 units below the board: -320 - 790 - 40 = -1150.
TEST(VisualHelperTest, BoardAndStripsPerScreenAndLevel) {
  const LayoutCase cases[] = {
      // 806 units are free: the board is capped at 790 and the row strip takes the rest.
      {"design 15x15",
       ScreenMetrics::Full(1080, 1920),
       790,
       {15, 15},
       790,
       790,
       790.0f / 15,
       266,
       {266, -320},
       {266, 0},
       -1150},
      {"design 5x5", ScreenMetrics::Full(1080, 1920), 790, {5, 5}, 790, 790, 158, 266, {266, -320}, {266, 0}, -1150},
      {"design 30x30",
       ScreenMetrics::Full(1080, 1920),
       790,
       {30, 30},
       790,
       790,
       790.0f / 30,
       266,
       {266, -320},
       {266, 0},
       -1150},
      // Taller than wide: the 1000-unit height cap narrows the board, the strip widens.
      {"design 10x15",
       ScreenMetrics::Full(1080, 1920),
       790,
       {10, 15},
       10000.0f / 15,
       1000,
       1000.0f / 15,
       1080 - 10000.0f / 15 - 24,
       {1080 - 10000.0f / 15 - 24, -320},
       {1080 - 10000.0f / 15 - 24, 0},
       -1360},
      {"design 15x10",
       ScreenMetrics::Full(1080, 1920),
       790,
       {15, 10},
       790,
       790.0f * 10 / 15,
       790.0f / 15,
       266,
       {266, -320},
       {266, 0},
       -320 - 790.0f * 10 / 15 - 40},
      // Wide tablet canvas (1440): the caps grow with the width, the height until the controls below
      // are down to their least height (1920 - 320 - 40 - 520 = 1040); the strip takes the rest.
      {"tablet 30x30",
       ScreenMetrics::Full(1536, 2048),
       790,
       {30, 30},
       1040,
       1040,
       1040.0f / 30,
       376,
       {376, -320},
       {376, 0},
       -1400},
      // No cap reached: the board takes the free width and no height cap applies; the notch pushes
      // everything down.
      {"uncapped 10x15 notch",
       {1080, 2400, {0, 60, 1080, 2240}},
       900,
       {10, 15},
       806,
       1209,
       80.6f,
       250,
       {250, -420},
       {250, -100},
       -420 - 1209 - 40},
  };
  for (const auto& c : cases) {
    const VisualConfigs cfg = TestConfigs(c.maxBoardSizeX);
    VisualHelper v(cfg, c.screen);
    v.InitBoardSizes(c.level);
    // Adds the row's name to each failure below, which would otherwise show only the numbers.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(v.LevelSize, c.level);
    EXPECT_NEAR(v.BoardSize.x, c.boardW, 1e-3);
    EXPECT_NEAR(v.BoardSize.y, c.boardH, 1e-3);
    EXPECT_NEAR(v.CellSize, c.cell, 1e-4);
    EXPECT_NEAR(v.HorizontalHintWidth, c.hintW, 1e-3);
    EXPECT_FLOAT_EQ(v.VerticalHintHeight, 320);
    EXPECT_NEAR(v.BoardStartPos.x, c.boardStart.x, 1e-3);
    EXPECT_NEAR(v.BoardStartPos.y, c.boardStart.y, 1e-3);
    EXPECT_NEAR(v.HorizontalHintStartPos.x, 0, 1e-6);
    // The row strip shares its top with the board, and the column strip shares its left edge. The
    // column strip itself starts at the safe-area top, so a notch of 100 moves it to -100 and the
    // board to -420.
    EXPECT_NEAR(v.HorizontalHintStartPos.y, c.boardStart.y, 1e-3);
    EXPECT_NEAR(v.VerticalHintStartPos.x, c.vHintStart.x, 1e-3);
    EXPECT_NEAR(v.VerticalHintStartPos.y, c.vHintStart.y, 1e-3);
    EXPECT_NEAR(v.GameUIStartPos.y, c.gameUiY, 1e-3);
  }
}

// For 15 rows a cell is 720 / 15 = 48. Ten columns take 480 units, and half of the remaining 240
// is 120, the 2.5 cells expected below.
TEST(VisualHelperTest, ResultPictureCentresTallPicturesOnly) {
  const VisualConfigs cfg = TestConfigs();
  VisualHelper v(cfg, ScreenMetrics::Full(1080, 1920));
  v.InitBoardSizes({10, 15});
  EXPECT_FLOAT_EQ(v.ResultBoardCellSize, 720);
  EXPECT_FLOAT_EQ(v.GetResultCellSize(), 48);
  EXPECT_FLOAT_EQ(v.ResultCellStartPos.x, 40 + 2.5f * 48);  // 2.5 cells right of the margin
  EXPECT_FLOAT_EQ(v.ResultCellStartPos.y, -40);
  // The position is the cell's centre: 160 + 48 + 24 = 232 across and -40 - 96 - 24 = -160 down.
  EXPECT_EQ(v.GetResultCellPos({1, 2}), (engine::Vec2{160 + 48 + 24, -40 - 96 - 24}));
  // A second call on the same helper replaces the earlier level's results. A picture wider than
  // tall starts at the margin on both axes and is not centred vertically.
  v.InitBoardSizes({15, 10});
  EXPECT_FLOAT_EQ(v.ResultCellStartPos.x, 40);
  EXPECT_FLOAT_EQ(v.ResultCellStartPos.y, -40);
}

TEST(VisualHelperTest, TouchToCellOnPlainAndZoomedBoard) {
  const VisualConfigs cfg = TestConfigs();
  VisualHelper v(cfg, ScreenMetrics::Full(1080, 1920));
  v.InitBoardSizes({15, 15});
  const float a = v.CellSize;
  const float top = 1920 - 320;  // board top edge in touch coordinates
  // The rectangle places the board relative to the top-left corner of its viewport, as x, bottom
  // y, width and height. Unzoomed, it spans -790 to 0 vertically.
  const engine::Rect home{0, -790, 790, 790};
  EXPECT_EQ(v.GetCellIndex({266 + 0.5f * a, top - 0.5f * a}, home), (Vector2Int{0, 0}));
  // Rows count down from the top although touch y grows upward, so 3.5 cells below the top edge is
  // row 3.
  EXPECT_EQ(v.GetCellIndex({266 + 14.5f * a, top - 3.5f * a}, home), (Vector2Int{14, 3}));
  // Past the edges: -1 on the near sides, raw indices beyond the far ones.
  EXPECT_EQ(v.GetCellIndex({265, top - 1}, home), (Vector2Int{-1, 0}));
  // One unit above the edge is about -0.02 of a cell. The index must round down to -1, because
  // truncation would report row 0 for a touch outside.
  EXPECT_EQ(v.GetCellIndex({266 + 1, top + 1}, home), (Vector2Int{0, -1}));
  EXPECT_EQ(v.GetCellIndex({266 + 790 + 1, top - 790 - 1}, home), (Vector2Int{15, 15}));
  // Zoomed ×2 and panned so that cell (7, 7) sits at the viewport's top-left corner.
  const engine::Rect zoomed{-14 * a, 14 * a - 1580, 1580, 1580};
  EXPECT_EQ(v.GetCellIndex({266 + 1, top - 1}, zoomed), (Vector2Int{7, 7}));
  EXPECT_EQ(v.GetCellIndex({266 + 2 * a + 1, top - 2 * a - 1}, zoomed), (Vector2Int{8, 8}));
}

TEST(VisualHelperTest, InsideBoardHasAMarginOfATwentiethOfTheWidth) {
  const VisualConfigs cfg = TestConfigs();
  VisualHelper v(cfg, ScreenMetrics::Full(1080, 1920));
  v.InitBoardSizes({10, 15});  // board 666.67 × 1000 at (389.33, -320): margin 33.33
  const float left = v.BoardStartPos.x, m = v.BoardSize.x / 20;
  const float top = 1920 - 320, bottom = top - 1000;
  EXPECT_TRUE(v.IsInsideBoard({left - 1, top - 10}));
  // The same point counts as inside the board yet has column -1, so a true IsInsideBoard does not
  // guarantee a valid cell index.
  EXPECT_EQ(v.GetCellIndex({left - 1, top - 10}, {0, -1000, v.BoardSize.x, 1000}).x, -1);
  EXPECT_TRUE(v.IsInsideBoard({left - m + 0.01f, top}));
  EXPECT_FALSE(v.IsInsideBoard({left - m - 0.5f, top - 10}));
  EXPECT_TRUE(v.IsInsideBoard({left + v.BoardSize.x + m - 0.01f, bottom}));
  EXPECT_FALSE(v.IsInsideBoard({left + v.BoardSize.x + m + 0.5f, bottom}));
  // The vertical margin also uses the width.
  EXPECT_TRUE(v.IsInsideBoard({left + 10, top + m - 0.5f}));
  EXPECT_FALSE(v.IsInsideBoard({left + 10, top + m + 0.5f}));
  EXPECT_TRUE(v.IsInsideBoard({left + 10, bottom - m + 0.5f}));
  EXPECT_FALSE(v.IsInsideBoard({left + 10, bottom - m - 0.5f}));
}

// One factor, canvas width over screen width, scales both axes: 1440 / 1536 = 0.9375 and 1080 /
// 720 = 1.5. Both are exact in binary, so the results can be compared for equality.
TEST(VisualHelperTest, ScreenPixelsToLayoutUnitsUseTheWidthFactor) {
  const VisualConfigs cfg = TestConfigs();
  VisualHelper tablet(cfg, ScreenMetrics::Full(1536, 2048));
  EXPECT_EQ(tablet.ConvertToCanvasPos({1536, 2048}), (engine::Vec2{1440, 1920}));
  VisualHelper small(cfg, ScreenMetrics::Full(720, 1280));
  EXPECT_EQ(small.ConvertToCanvasPos({100, 200}), (engine::Vec2{150, 300}));
}

// A bad value costs only its own field: the colour name and the negative size fall back to their
// defaults while the fields around them still load.
TEST(VisualConfigsTest, ReadsValuesAndKeepsDefaultsForBadOnes) {
  const auto c = VisualConfigs::FromJson(R"({
    "minHorizontalHintWidth": 300, "hintColorWrong": "#FF000080", "smallLineColor": "red",
    "zoomTextVerticalOffset": [3, -4], "maxBoardSizeX": -5, "sprFill": "ui/x.png",
    "hintFontConfigs": [{"size": 15, "fontSize": 30, "vSpace": 1, "hSpace": 6, "hintSpace": 2.5},
                        {"size": "10"}, {"size": 20, "fontSize": 24}, {"size": 15, "fontSize": 99}]})");
  EXPECT_FLOAT_EQ(c.minHorizontalHintWidth, 300);
  EXPECT_FLOAT_EQ(c.hintColorWrong.r, 1);
  EXPECT_NEAR(c.hintColorWrong.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(c.smallLineColor, VisualConfigs{}.smallLineColor);
  EXPECT_EQ(c.zoomTextVerticalOffset, (engine::Vec2{3, -4}));
  EXPECT_FLOAT_EQ(c.maxBoardSizeX, VisualConfigs{}.maxBoardSizeX);
  EXPECT_EQ(c.sprFill, "ui/x.png");
  // Four entries go in and three stay. The one whose size is a string is dropped, while the second
  // 15 is kept but not found by lookup.
  ASSERT_EQ(c.hintFontConfigs.size(), 3u);
  // Lookup returns null for a size without an entry, as for 10 below, so the test has to stop here
  // before dereferencing the result.
  ASSERT_NE(c.GetHintConfig(15), nullptr);
  EXPECT_EQ(c.GetHintConfig(15)->fontSize, 30);  // the first entry wins
  EXPECT_FLOAT_EQ(c.GetHintConfig(15)->hintSpace, 2.5f);
  EXPECT_EQ(c.GetHintConfig(10), nullptr);
  const HintUIConfig mid = c.FallbackHintConfig(17);
  // Linear interpolation gives 30 + (24 - 30) × 2 / 5 = 27.6, which rounds to 28.
  EXPECT_EQ(mid.fontSize, 28);  // between 30 (15 rows) and 24 (20 rows)
  // A root that is an array rather than an object still yields a usable config with the default
  // value.
  EXPECT_EQ(VisualConfigs::FromJson("[1,2]").minVerticalHintHeight, VisualConfigs{}.minVerticalHintHeight);
}

}  // namespace
}  // namespace game

#include "board/SafeAreaSpace.h"

namespace game {
namespace {

// The expected values come from VisualHelper instead of literals, so changing the inset formula on
// one side alone fails here. The second screen has insets on all four sides: 100 px at the top, 30
// at the bottom and 48 left and right.
TEST(SafeAreaSpaceTest, SpacersAgreeWithTheBoardInsets) {
  const VisualConfigs cfg;
  for (const ScreenMetrics& screen :
       {ScreenMetrics{1080, 2400, {0, 60, 1080, 2240}}, ScreenMetrics{1536, 2048, {48, 30, 1440, 1918}}}) {
    const VisualHelper v(cfg, screen);
    EXPECT_FLOAT_EQ(SafeAreaSpace::Compute(SafeAreaPosition::Top, screen).preferredHeight, v.SafeAreaTop);
    EXPECT_FLOAT_EQ(SafeAreaSpace::Compute(SafeAreaPosition::Top, screen).minHeight, v.SafeAreaTop);
    EXPECT_FLOAT_EQ(SafeAreaSpace::Compute(SafeAreaPosition::Bottom, screen).preferredHeight, v.SafeAreaBottom);
    EXPECT_FLOAT_EQ(SafeAreaSpace::Compute(SafeAreaPosition::Left, screen).preferredWidth, v.SafeAreaLeft);
    EXPECT_FLOAT_EQ(SafeAreaSpace::Compute(SafeAreaPosition::Right, screen).preferredWidth, v.SafeAreaRight);
    // With no side chosen the spacer takes no room, even on screens that do have insets.
    const auto none = SafeAreaSpace::Compute(SafeAreaPosition::None, screen);
    EXPECT_EQ(none.preferredWidth + none.preferredHeight, 0);
  }
}

}  // namespace
}  // namespace game
