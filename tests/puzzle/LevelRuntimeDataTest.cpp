/*
 * Checks what LevelRuntimeData derives from a picture: which cells count as coloured, the runs per
 * row and column, the total fill and the colour grid. Pictures are built either pixel by pixel,
 * where alpha or storage order matters, or from text, where only the shape does. Board row 0 is
 * the top, while pixel storage starts at the bottom left.
 */
#include "puzzle/LevelRuntimeData.h"

#include <gtest/gtest.h>

#include <numeric>

#include "puzzle/TextPicture.h"

namespace game {
namespace {

using Runs = std::vector<HintData>;

// Adds up run lengths. Each coloured cell lies in one horizontal and one vertical run, so both
// sums must equal totalFill.
int Sum(const std::vector<Runs>& lines) {
  int sum = 0;
  for (const auto& line : lines)
    for (const auto& run : line) sum += run.length;
  return sum;
}

TEST(LevelRuntimeDataTest, AlphaThresholdDecidesWhichCellsAreColoured) {
  // 8-bit alpha: 25/255 is below 0.1, 26/255 above; exactly 0.1 counts.
  platform::Picture pic;
  pic.width = 4;
  pic.height = 1;
  pic.pixels = {{1, 0, 0, 25 / 255.f}, {1, 0, 0, 26 / 255.f}, {1, 0, 0, 0.1f}, {1, 0, 0, 0.f}};
  const LevelRuntimeData level(pic);
  EXPECT_FALSE(level.IsColor(0, 0));
  EXPECT_TRUE(level.IsColor(1, 0));
  EXPECT_TRUE(level.IsColor(2, 0));
  EXPECT_FALSE(level.IsColor(3, 0));
  EXPECT_EQ(level.totalFill, 2);
  // A run is {start, length}: cells 1 and 2 form {1, 2}.
  EXPECT_EQ(level.horizontalHintData[0], (Runs{{1, 2}}));
}

TEST(LevelRuntimeDataTest, RunsIgnoreColourAndListStartAndLength) {
  const LevelRuntimeData level(test::TextPicture({
      "rb.r",
      "....",
      "rgbr",
  }));
  EXPECT_EQ(level.horizontalHintData[0], (Runs{{0, 2}, {3, 1}}));  // red and blue join in one run
  EXPECT_EQ(level.horizontalHintData[1], Runs{});                  // transparent row: no runs
  EXPECT_EQ(level.horizontalHintData[2], (Runs{{0, 4}}));          // full row: one run of W
  // Column 0 reads r, gap, r from the top, which gives two runs of length 1 at rows 0 and 2.
  EXPECT_EQ(level.verticalHintData[0], (Runs{{0, 1}, {2, 1}}));
  EXPECT_EQ(level.verticalHintData[2], (Runs{{2, 1}}));
  // Coloured cells per row: 3 + 0 + 4 = 7.
  EXPECT_EQ(level.totalFill, 7);
  EXPECT_EQ(Sum(level.horizontalHintData), level.totalFill);
  EXPECT_EQ(Sum(level.verticalHintData), level.totalFill);
}

TEST(LevelRuntimeDataTest, BottomRowOfPixelsIsTheLastBoardRow) {
  platform::Picture pic;
  pic.width = 2;
  pic.height = 3;
  // Red carries the element index divided by ten, so a colour read back tells which pixel it came
  // from. The top left is element 2 * (3 - 1) = 4, hence 0.4.
  for (int i = 0; i < 6; ++i) pic.pixels.push_back({i / 10.f, 0, 0, 1});
  const LevelRuntimeData level(pic);
  EXPECT_FLOAT_EQ(level.GetColor(0, 2).r, 0.0f);  // pixel element 0: bottom left
  EXPECT_FLOAT_EQ(level.GetColor(1, 2).r, 0.1f);
  EXPECT_FLOAT_EQ(level.GetColor(0, 0).r, 0.4f);  // top left is element W * (H - 1)
  EXPECT_FLOAT_EQ(level.GetColor(1, 0).r, 0.5f);
}

TEST(LevelRuntimeDataTest, NonSquareBoardsHaveOneListPerRowAndColumn) {
  auto config = test::TextLevel("wide", {
                                            "#.#.#",
                                            ".###.",
                                        });
  const LevelRuntimeData level(config);
  EXPECT_EQ(level.levelConfig, config);
  EXPECT_EQ(level.size, (Vector2Int{5, 2}));
  EXPECT_EQ(config->Size(), 5);
  ASSERT_EQ(level.horizontalHintData.size(), 2u);
  ASSERT_EQ(level.verticalHintData.size(), 5u);
  // The grid is stored row first, 2 rows of 5, although GetColor and IsColor take x before y.
  EXPECT_EQ(level.colors.size(), 2u);
  EXPECT_EQ(level.colors[0].size(), 5u);
  // Column 1 is empty in row 0 and filled in row 1, so its single run starts at 1.
  EXPECT_EQ(level.verticalHintData[1], (Runs{{1, 1}}));
  EXPECT_EQ(level.horizontalHintData[0], (Runs{{0, 1}, {2, 1}, {4, 1}}));
}

TEST(LevelRuntimeDataTest, PicturesWithoutColourOrWithoutPixels) {
  // A blank picture keeps its rows and columns, each with an empty run list.
  const LevelRuntimeData blank(test::TextPicture({"...", "..."}));
  EXPECT_EQ(blank.totalFill, 0);
  for (const auto& line : blank.horizontalHintData) EXPECT_TRUE(line.empty());
  for (const auto& line : blank.verticalHintData) EXPECT_TRUE(line.empty());

  // A level with no picture at all gives a board of size 0 by 0 instead of failing.
  auto noPicture = std::make_shared<LevelConfig>();
  noPicture->id = "ghost";
  const LevelRuntimeData ghost(noPicture);
  EXPECT_EQ(ghost.size, (Vector2Int{0, 0}));
  EXPECT_TRUE(ghost.colors.empty());
  EXPECT_EQ(noPicture->Size(), 0);
}

}  // namespace
}  // namespace game
