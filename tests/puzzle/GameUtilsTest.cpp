#include "puzzle/GameUtils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/Node.h"
#include "puzzle/UserGameData.h"
#include "puzzle/rules_fixtures/RulesHarness.h"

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
  GameUtils::WalkRange(w.start, w.end, [&](Vector2Int c) {
    visited.push_back(c);
    return true;
  });
  EXPECT_THAT(visited, ElementsAreArray(w.visits));
}

INSTANTIATE_TEST_SUITE_P(GameUtils, WalkRangeTest, ::testing::ValuesIn(kWalks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GameUtilsTest, WalkStopsWhenTheVisitSaysSo) {
  int visits = 0;
  GameUtils::WalkRange({0, 0}, {4, 0}, [&](Vector2Int c) {
    ++visits;
    return c.x < 2;
  });
  EXPECT_EQ(visits, 3);
}

TEST(GameUtilsTest, LineCompletionLooksOnlyAtTheCluesCells) {
  game::LevelRuntimeData level(fixtures::MakePicture("l", {"##.#",  //
                                                           "....",  //
                                                           "#..#"}));
  game::UserGameData game;
  fixtures::SetGrid(game, {"##x#",  //
                           "..!.",  //
                           "#..."});
  EXPECT_TRUE(GameUtils::IsRowCompleted(level, game, 0));   // marks between runs do not matter
  EXPECT_TRUE(GameUtils::IsRowCompleted(level, game, 1));   // no runs: complete whatever is there
  EXPECT_FALSE(GameUtils::IsRowCompleted(level, game, 2));  // (3,2) still open
  EXPECT_TRUE(GameUtils::IsColumnCompleted(level, game, 0));
  EXPECT_TRUE(GameUtils::IsColumnCompleted(level, game, 2));
  EXPECT_FALSE(GameUtils::IsColumnCompleted(level, game, 3));

  fixtures::SetGrid(game, {"##b#", "....", "#..b"});
  EXPECT_FALSE(GameUtils::IsRowCompleted(level, game, 2)) << "a blind fill is not a fill";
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
  const Vector2Int size{4, 3};
  EXPECT_EQ(GameUtils::BoundChecking({-1, -1}, size), (Vector2Int{0, 0}));
  EXPECT_EQ(GameUtils::BoundChecking({7, 1}, size), (Vector2Int{3, 1}));
  EXPECT_EQ(GameUtils::BoundChecking({2, 3}, size), (Vector2Int{2, 2}));
  EXPECT_EQ(GameUtils::BoundChecking({2, 1}, size), (Vector2Int{2, 1}));
}

TEST(GameUtilsTest, NumCellCountsBothEnds) {
  EXPECT_EQ(GameUtils::NumCell({2, 2}, {2, 2}), 1);
  EXPECT_EQ(GameUtils::NumCell({5, 1}, {1, 1}), 5);
  EXPECT_EQ(GameUtils::NumCell({0, 0}, {0, 9}), 10);
}

TEST(GameUtilsTest, InsideAndValidAgainstRuns) {
  const std::vector<game::HintData> runs{{1, 2}, {5, 1}};  // cells 1, 2 and 5
  EXPECT_FALSE(GameUtils::IsInside(runs, 0));
  EXPECT_TRUE(GameUtils::IsInside(runs, 2));
  EXPECT_FALSE(GameUtils::IsInside(runs, 3));
  EXPECT_TRUE(GameUtils::IsInside(runs, 5));
  EXPECT_TRUE(GameUtils::IsValid(runs, std::vector<int>{1, 5}));
  EXPECT_FALSE(GameUtils::IsValid(runs, std::vector<int>{1, 4}));
  EXPECT_TRUE(GameUtils::IsValid(runs, std::vector<int>{}));
}

TEST(GameUtilsTest, SetPivotKeepsTheRectangleInPlace) {
  auto parent = engine::Node::CreateDetached("parent");
  parent->Rect().sizeDelta = {800, 600};
  engine::Node* node = engine::Node::Create("board", parent.get());
  auto& rect = node->Rect();
  rect.sizeDelta = {200, 100};
  rect.localScale = {2, 1.5f};
  rect.anchoredPosition = {30, -40};

  // Point anchors and stretched anchors place the pivot differently; both must stay put.
  for (const bool stretched : {false, true}) {
    if (stretched) rect.SetAnchors({0.1f, 0.2f}, {0.6f, 0.9f});
    rect.pivot = {0.5f, 0.5f};
    const auto cornersInParent = [&rect] {
      std::vector<engine::Vec2> out;
      const engine::Affine2D m = rect.LocalMatrix();
      for (engine::Vec2 c : rect.GetLocalCorners()) out.push_back(m.Apply(c));
      return out;
    };
    const auto before = cornersInParent();
    const engine::Vec2 positionBefore = rect.LocalPosition();

    GameUtils::SetPivot(rect, {0.f, 1.f});

    EXPECT_EQ(rect.pivot, (engine::Vec2{0.f, 1.f}));
    const engine::Vec2 moved = rect.LocalPosition() - positionBefore;
    EXPECT_NEAR(moved.x, 2 * rect.Size().x * -0.5f, 1e-3) << stretched;
    EXPECT_NEAR(moved.y, 1.5f * rect.Size().y * 0.5f, 1e-3) << stretched;
    const auto after = cornersInParent();
    for (std::size_t i = 0; i < before.size(); ++i) {
      EXPECT_NEAR(after[i].x, before[i].x, 1e-3) << stretched << " corner " << i;
      EXPECT_NEAR(after[i].y, before[i].y, 1e-3) << stretched << " corner " << i;
    }
  }
}

}  // namespace
