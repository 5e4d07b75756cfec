/*
 * Pins down the grid helpers of GameUtils: the order in which a range is walked, when a walk
 * stops, which cell states may be filled automatically, how a cell is clamped to the board and how
 * a range is counted. The walks are rows of one table, and the parameterised test runs each row as
 * a test of its own, named after the row. The remaining tests share no state.
 */
#include "puzzle/GameUtils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using game::GameUtils;
using game::Vector2Int;
using ::testing::ElementsAreArray;

struct Walk {
  const char* name;
  Vector2Int start;
  Vector2Int end;
  std::vector<Vector2Int> visits;
};

// Row names end up in the generated test names, so a new row needs a unique name made of letters,
// digits or underscores.
const Walk kWalks[] = {
    {"SingleCell", {2, 2}, {2, 2}, {{2, 2}}},
    {"RowLeftToRight", {1, 0}, {3, 0}, {{1, 0}, {2, 0}, {3, 0}}},
    {"RowRightToLeft", {3, 1}, {1, 1}, {{3, 1}, {2, 1}, {1, 1}}},
    {"ColumnUpwards", {0, 3}, {0, 1}, {{0, 3}, {0, 2}, {0, 1}}},
    // Without a chosen axis the range is a rectangle: x outer, y inner, both from the start cell.
    {"Rectangle", {0, 0}, {1, 1}, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
    {"RectangleBackwards", {1, 1}, {0, 0}, {{1, 1}, {1, 0}, {0, 1}, {0, 0}}},
};

class WalkRangeTest : public ::testing::TestWithParam<Walk> {};

TEST_P(WalkRangeTest, VisitsFromStartTowardsEnd) {
  const Walk& w = GetParam();
  std::vector<Vector2Int> visited;
  // Returning true asks for the next cell, so this callback records the full walk.
  GameUtils::WalkRange(w.start, w.end, [&](Vector2Int c) {
    visited.push_back(c);
    return true;
  });
  // The match covers order as well as content: the right cells in another order fail.
  EXPECT_THAT(visited, ElementsAreArray(w.visits));
}

INSTANTIATE_TEST_SUITE_P(GameUtils, WalkRangeTest, ::testing::ValuesIn(kWalks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GameUtilsTest, WalkStopsWhenTheVisitSaysSo) {
  int visits = 0;
  GameUtils::WalkRange({0, 0}, {4, 0}, [&](Vector2Int c) {
    ++visits;
    // The count goes up before the answer is given. Cells 0 and 1 continue, cell 2 is counted and
    // then stops the walk, so 3 and 4 are not visited.
    return c.x < 2;
  });
  EXPECT_EQ(visits, 3);
}

TEST(GameUtilsTest, OnlyOpenAndUserMarkedCellsMayBeAutoMarked) {
  using game::CellState;
  EXPECT_TRUE(GameUtils::CanAutoFill(CellState::Unfilled));
  EXPECT_TRUE(GameUtils::CanAutoFill(CellState::UserMarked));
  for (CellState s : {CellState::Filled, CellState::Wrong, CellState::AutoMarked, CellState::BlindFilled}) {
    EXPECT_FALSE(GameUtils::CanAutoFill(s)) << static_cast<int>(s);
  }
}

TEST(GameUtilsTest, BoundCheckingClampsEachAxisIntoTheBoard) {
  // Valid cells are x 0 to 3 and y 0 to 2, so {7, 1} changes only in x and {2, 3} only in y.
  const Vector2Int size{4, 3};
  EXPECT_EQ(GameUtils::BoundChecking({-1, -1}, size), (Vector2Int{0, 0}));
  EXPECT_EQ(GameUtils::BoundChecking({7, 1}, size), (Vector2Int{3, 1}));
  EXPECT_EQ(GameUtils::BoundChecking({2, 3}, size), (Vector2Int{2, 2}));
  EXPECT_EQ(GameUtils::BoundChecking({2, 1}, size), (Vector2Int{2, 1}));
}

TEST(GameUtilsTest, NumCellCountsBothEnds) {
  EXPECT_EQ(GameUtils::NumCell({2, 2}, {2, 2}), 1);
  // From 5 back to 1 is |5 - 1| + 1 = 5 cells; the direction does not matter.
  EXPECT_EQ(GameUtils::NumCell({5, 1}, {1, 1}), 5);
  EXPECT_EQ(GameUtils::NumCell({0, 0}, {0, 9}), 10);
}

}  // namespace
