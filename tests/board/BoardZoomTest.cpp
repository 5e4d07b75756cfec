#include <gtest/gtest.h>

#include <vector>

#include "BoardFixture.h"
#include "board/BoardUI.h"
#include "board/BoardZoom.h"
#include "engine/Node.h"
#include "engine/ui/Text.h"

namespace game {
namespace {

using testing::BoardFixture;
using testing::Square;

// Builds the event from the current and the starting finger positions. The ratio of delta to
// baseDelta gives the zoom: 900 apart after 500 asks for 1.8 times the starting scale.
MultiTouchEvent Pinch(engine::Vec2 p1, engine::Vec2 p2, engine::Vec2 base1, engine::Vec2 base2) {
  MultiTouchEvent e;
  e.pos1 = p1;
  e.pos2 = p2;
  e.baseCenter = (base1 + base2) / 2;
  e.baseDelta = base2 - base1;
  e.delta = p2 - p1;
  return e;
}

// Board centre in touch coordinates.
engine::Vec2 Centre(const BoardFixture& f) {
  // BoardStartPos.y is an offset from the canvas top, so the canvas height is added to get a y
  // measured from the bottom; subtracting half the board height then goes down to the middle.
  return {f.helper.BoardStartPos.x + f.helper.BoardSize.x / 2,
          f.helper.CanvasSize.y + f.helper.BoardStartPos.y - f.helper.BoardSize.y / 2};
}

// Spreads two fingers symmetrically about c from `from` to `to` apart, in `steps` moves.
void Spread(BoardUI& b, engine::Vec2 c, float from, float to, int steps) {
  // The starting pair stays the same for the whole gesture, so each move is measured from the
  // beginning, not from the move before.
  const engine::Vec2 a0 = c - engine::Vec2{from / 2, 0}, b0 = c + engine::Vec2{from / 2, 0};
  b.OnZoomBegan(Pinch(a0, b0, a0, b0));
  for (int i = 1; i <= steps; ++i) {
    // Counting from 1 makes the last move land exactly on `to`: 500 to 900 in 8 steps goes 550,
    // 600 and so on up to 900.
    const float d = from + (to - from) * i / steps;
    b.OnZoomMoved(Pinch(c - engine::Vec2{d / 2, 0}, c + engine::Vec2{d / 2, 0}, a0, b0));
  }
}

// The cap is the column count divided by ten: 2 for 20 columns and 2.5 for 25. The fingers end
// 5300 apart after starting at 500, far beyond either cap.
TEST(BoardZoomTest, ScaleIsCappedAtAColumnsTenth) {
  for (int n : {20, 25}) {
    BoardFixture f(Square(n));
    BoardUI& b = f.Build();
    float highest = 0;
    const engine::Vec2 c = Centre(f);
    const engine::Vec2 a0 = c - engine::Vec2{250, 0}, b0 = c + engine::Vec2{250, 0};
    b.OnZoomBegan(Pinch(a0, b0, a0, b0));
    for (int i = 1; i <= 60; ++i) {
      b.OnZoomMoved(Pinch(c - engine::Vec2{250.0f + 40 * i, 0}, c + engine::Vec2{250.0f + 40 * i, 0}, a0, b0));
      // The peak is kept over all moves, so a brief overshoot that settles back later would still
      // fail the test.
      highest = std::max(highest, b.ZoomScale());
    }
    EXPECT_NEAR(highest, n / 10.0f, 1e-3) << n;
    EXPECT_LE(highest, n / 10.0f) << n;
  }
}

// A pinch that starts closer than 450 is measured against 450. At 440 nothing happens yet.
TEST(BoardZoomTest, ShortPinchWaitsFor450Units) {
  BoardFixture f(Square(20));
  BoardUI& b = f.Build();
  const engine::Vec2 c = Centre(f);
  const engine::Vec2 a0 = c - engine::Vec2{150, 0}, b0 = c + engine::Vec2{150, 0};  // 300 apart
  b.OnZoomBegan(Pinch(a0, b0, a0, b0));
  b.OnZoomMoved(Pinch(c - engine::Vec2{220, 0}, c + engine::Vec2{220, 0}, a0, b0));  // 440
  EXPECT_FLOAT_EQ(b.ZoomScale(), 1);
  b.OnZoomMoved(Pinch(c - engine::Vec2{300, 0}, c + engine::Vec2{300, 0}, a0, b0));  // 600: target 600/450
  // One move covers 0.8 of the way to its target: 600 / 450 is 1.333, so the scale becomes about
  // 1.267.
  EXPECT_NEAR(b.ZoomScale(), 1 + (600.0f / 450 - 1) * 0.8f, 1e-4);
}

TEST(BoardZoomTest, ZoomHoldsThePointBetweenTheFingers) {
  BoardFixture f(Square(20));
  BoardUI& b = f.Build();
  // A point in the upper left quarter: a pinch there must not zoom into the lower half.
  const engine::Vec2 m = {f.helper.BoardStartPos.x + 150, f.helper.CanvasSize.y + f.helper.BoardStartPos.y - 120};
  const engine::Vec2 a0 = m, b0 = m + engine::Vec2{500, 0};
  const engine::Vec2 mid = (a0 + b0) / 2;
  auto boardPointUnder = [&](engine::Vec2 touch) {
    const engine::Vec2 v = b.ConvertToScalable(touch);  // y down
    const engine::Rect r = b.GetScalableRect();
    const float s = b.ZoomScale();
    return engine::Vec2{(v.x - r.x) / s, (-v.y - (r.y + r.height)) / s};  // from the board's top-left, y up
  };
  const engine::Vec2 before = boardPointUnder(mid);
  b.OnZoomBegan(Pinch(a0, b0, a0, b0));
  for (int i = 1; i <= 10; ++i)
    b.OnZoomMoved(Pinch(a0, b0 + engine::Vec2{30.0f * i, 0}, a0, b0));  // first finger still
  ASSERT_GT(b.ZoomScale(), 1.3f);
  const engine::Vec2 after = boardPointUnder(mid);
  EXPECT_NEAR(after.x, before.x, 0.05f);
  EXPECT_NEAR(after.y, before.y, 0.05f);
}

TEST(BoardZoomTest, PanStaysInsideAndCluesAndCellsFollow) {
  BoardFixture f(Square(20));
  BoardUI& b = f.Build();
  const engine::Vec2 c = Centre(f);
  Spread(b, c, 500, 900, 12);
  const float s = b.ZoomScale();
  ASSERT_GT(s, 1.6f);
  // Drag both fingers far down and right: the board stops at its top-left corner.
  const engine::Vec2 a0 = c - engine::Vec2{250, 0}, b0 = c + engine::Vec2{250, 0};
  // Both fingers move by the same amount and stay 500 apart, so this gesture pans without asking
  // for more zoom.
  b.OnZoomBegan(Pinch(a0, b0, a0, b0));
  for (int i = 1; i <= 10; ++i) {
    const engine::Vec2 d{120.0f * i, -120.0f * i};
    b.OnZoomMoved(Pinch(a0 + d, b0 + d, a0, b0));
  }
  engine::Rect r = b.GetScalableRect();
  EXPECT_NEAR(r.x, 0, 1e-2);
  EXPECT_NEAR(r.y + r.height, 0, 1e-2);
  // And the other way: stops at the bottom-right corner.
  b.OnZoomBegan(Pinch(a0, b0, a0, b0));
  for (int i = 1; i <= 20; ++i) {
    const engine::Vec2 d{-120.0f * i, 120.0f * i};
    b.OnZoomMoved(Pinch(a0 + d, b0 + d, a0, b0));
  }
  r = b.GetScalableRect();
  // At the far corner the content's right and bottom edges meet those of the viewport, leaving no
  // gap.
  EXPECT_NEAR(r.x + r.width, f.helper.BoardSize.x, 1e-2);
  EXPECT_NEAR(r.y, -f.helper.BoardSize.y, 1e-2);

  // Clue contents match the zoomed board.
  const float zs = b.ZoomScale();
  // Column clues share only the horizontal scroll and scale, and row clues only the vertical.
  EXPECT_NEAR(b.VHintContents()->Rect().anchoredPosition.x, r.x, 1e-3);
  EXPECT_NEAR(b.VHintContents()->Rect().sizeDelta.x, f.helper.BoardSize.x * zs, 1e-3);
  EXPECT_NEAR(b.HHintContents()->Rect().anchoredPosition.y, r.y + r.height, 1e-3);
  EXPECT_NEAR(b.HHintContents()->Rect().sizeDelta.y, f.helper.BoardSize.y * zs, 1e-3);
  // A row clue sits level with its row's cells, a column clue above its column.
  const auto cell = b.GetCellUI({17, 15})->Node()->Rect().WorldRect();
  const auto row = b.GetRowHint(15)->Node()->Rect().WorldRect();
  const auto column = b.GetColumnHint(17)->Node()->Rect().WorldRect();
  EXPECT_NEAR(row.center().y, cell.center().y, 0.5f);
  EXPECT_NEAR(column.center().x, cell.center().x, 0.5f);

  // The cell drawn under a touch is the cell the layout maps that touch to.
  for (Vector2Int idx : {Vector2Int{17, 15}, Vector2Int{12, 19}, Vector2Int{19, 11}}) {
    const auto world = b.GetCellUI(idx)->Node()->Rect().WorldRect();
    EXPECT_EQ(f.helper.GetCellIndex(world.center(), b.GetScalableRect()), idx);
  }
}

TEST(BoardZoomTest, LineNumbersShowFromAQuarterZoomAndTrackTheirLines) {
  BoardFixture f(Square(20));
  BoardUI& b = f.Build();
  ASSERT_EQ(b.ZoomLineTexts().size(), 6u);  // 5, 10, 15 on both axes
  for (auto* t : b.ZoomLineTexts()) EXPECT_FALSE(t->Visible());
  // 560 / 500 is a target of 1.12, and one move reaches about 1.1, still below the 1.25 at which
  // labels appear.
  Spread(b, Centre(f), 500, 560, 1);  // just above 1
  ASSERT_LT(b.ZoomScale(), 1.25f);
  for (auto* t : b.ZoomLineTexts()) EXPECT_FALSE(t->Visible());
  Spread(b, Centre(f), 500, 900, 10);
  ASSERT_GE(b.ZoomScale(), 1.25f);
  for (auto* t : b.ZoomLineTexts()) {
    EXPECT_TRUE(t->Visible());
    const std::string& text = t->GetText()->GetText();
    EXPECT_TRUE(text == "5" || text == "10" || text == "15") << text;
  }
  // Row 10's label is level with the line between rows 9 and 10.
  for (auto* t : b.ZoomLineTexts()) {
    if (!t->IsHorizontal() || t->GetText()->GetText() != "10") continue;
    // With y up, the top edge of row 10 is the line its label belongs to.
    const float lineY = b.GetCellUI({3, 10})->Node()->Rect().WorldRect().yMax();
    EXPECT_NEAR(t->Node()->Rect().WorldRect().center().y, lineY + f.configs.zoomTextHorizontalOffset.y, 0.5f);
  }
}

TEST(BoardZoomTest, PinchingBackToOneSnapsHome) {
  BoardFixture f(Square(20));
  BoardUI& b = f.Build();
  // Pinching off centre moves the board away from its home position, so the snap has something to
  // undo.
  const engine::Vec2 c = Centre(f) + engine::Vec2{100, 80};
  Spread(b, c, 500, 900, 8);
  ASSERT_GT(b.ZoomScale(), 1.5f);
  Spread(b, c, 900, 200, 60);
  EXPECT_FLOAT_EQ(b.ZoomScale(), 1);
  // Compared without tolerance: pivot and position must be put back exactly, not merely come
  // close.
  EXPECT_EQ(b.ScalableBoard()->Rect().pivot, (engine::Vec2{0, 1}));
  EXPECT_EQ(b.ScalableBoard()->Rect().anchoredPosition, (engine::Vec2{0, 0}));
}

TEST(BoardZoomTest, DpadScrollsJustEnoughToShowTheCell) {
  BoardFixture f(Square(20));
  BoardUI& b = f.Build();
  // 1100 / 500 asks for 2.2, so the zoom ends at the cap of 2 for 20 columns.
  Spread(b, Centre(f), 500, 1100, 20);
  const float s = b.ZoomScale();
  ASSERT_NEAR(s, 2, 1e-3);
  const float c = f.helper.CellSize * s;
  const float w = f.helper.BoardSize.x, h = f.helper.BoardSize.y;
  auto cellInView = [&](Vector2Int idx) {
    const engine::Rect r = b.GetScalableRect();
    const float left = r.x + idx.x * c, top = (r.y + r.height) - idx.y * c;  // y up, viewport top = 0
    return engine::Rect{left, top - c, c, c};
  };
  // After the first jump, each corner differs from the previous one on a single axis, which tests
  // the scroll directions separately.
  for (Vector2Int idx : {Vector2Int{19, 19}, Vector2Int{0, 19}, Vector2Int{0, 0}, Vector2Int{19, 0}}) {
    b.UpdateBoardPositionDpad(idx);
    const engine::Rect cell = cellInView(idx);
    EXPECT_GE(cell.x, -1e-3) << idx.x << "," << idx.y;
    EXPECT_LE(cell.xMax(), w + 1e-3);
    EXPECT_LE(cell.yMax(), 1e-3);
    EXPECT_GE(cell.y, -h - 1e-3);
  }
  // From the top-left corner one step right inside the view does not scroll.
  b.UpdateBoardPositionDpad({0, 0});
  const engine::Rect before = b.GetScalableRect();
  b.UpdateBoardPositionDpad({1, 0});
  EXPECT_EQ(b.GetScalableRect(), before);
  // Stepping to column 10 (outside the left half at ×2) scrolls by exactly the overhang.
  b.UpdateBoardPositionDpad({10, 0});
  // Column 10 ends at 11 * c, so the board shifts left by 11 * c - w, just enough to bring that
  // edge to the viewport's right side.
  EXPECT_NEAR(b.GetScalableRect().x, w - 11 * c, 1e-2);
}

TEST(BoardZoomTest, SetPivotKeepsTheRectangleInPlace) {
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
    // The first pass leaves the pivot at {0, 1}, so it is reset to the centre for the second.
    rect.pivot = {0.5f, 0.5f};
    const auto cornersInParent = [&rect] {
      std::vector<engine::Vec2> out;
      const engine::Affine2D m = rect.LocalMatrix();
      for (engine::Vec2 c : rect.GetLocalCorners()) out.push_back(m.Apply(c));
      return out;
    };
    const auto before = cornersInParent();
    const engine::Vec2 positionBefore = rect.LocalPosition();

    BoardZoom::SetPivot(rect, {0.f, 1.f});

    EXPECT_EQ(rect.pivot, (engine::Vec2{0.f, 1.f}));
    const engine::Vec2 moved = rect.LocalPosition() - positionBefore;
    // The pivot moves half a width left and half a height up, both scaled. For the 200 by 100 rect
    // at scale 2 by 1.5 that is -200 and +75, while the corners stay where they were.
    EXPECT_NEAR(moved.x, 2 * rect.Size().x * -0.5f, 1e-3) << stretched;
    EXPECT_NEAR(moved.y, 1.5f * rect.Size().y * 0.5f, 1e-3) << stretched;
    const auto after = cornersInParent();
    for (std::size_t i = 0; i < before.size(); ++i) {
      EXPECT_NEAR(after[i].x, before[i].x, 1e-3) << stretched << " corner " << i;
      EXPECT_NEAR(after[i].y, before[i].y, 1e-3) << stretched << " corner " << i;
    }
  }
}

// A dense board opens zoomed in so its clues are readable, with the clues laid out at that zoom;
// the whole-board button shows all of it (clues shrunk with it, so neighbours keep apart) and goes
// back to where the player was; a board that opens whole toggles to a close-up instead.
TEST(BoardZoomTest, DenseBoardsOpenZoomedAndTheWholeBoardButtonTogglesBack) {
  {
    // Two-digit column runs (a full 30-cell column) need wide cells.
    BoardFixture f(Square(30));
    f.helper.InitBoardSizes(f.level);
    const float opening = f.helper.OpeningZoom;
    ASSERT_GT(opening, 1.5f);
    ASSERT_LE(opening, 3.0f);
    EXPECT_GE(f.helper.HintFontSize, f.configs.minHintFontSize);
    BoardUI& b = f.Build();
    EXPECT_FLOAT_EQ(b.ZoomScale(), opening);
    EXPECT_TRUE(b.ZoomLineTexts().front()->Visible());
    const engine::Rect rect = b.GetScalableRect();
    EXPECT_NEAR(rect.x, 0, 1e-3);
    EXPECT_NEAR(rect.y + rect.height, 0, 1e-3);
    EXPECT_FLOAT_EQ(b.VHintContents()->Rect().localScale.x, 1);
    EXPECT_FLOAT_EQ(b.GetColumnHint(0)->FontSize(), static_cast<float>(static_cast<int>(f.helper.HintFontSize)));

    b.UpdateBoardPositionDpad({20, 20});  // the player moves on
    const engine::Rect moved = b.GetScalableRect();
    ASSERT_LT(moved.x, -1);
    b.ToggleWholeBoard();
    EXPECT_FLOAT_EQ(b.ZoomScale(), 1);
    EXPECT_NEAR(b.GetScalableRect().width, f.helper.BoardSize.x, 1e-3);
    EXPECT_NEAR(b.VHintContents()->Rect().localScale.x, 1 / opening, 1e-5);
    // Shrunk contents still cover exactly the strips and the board's width and height.
    EXPECT_NEAR(b.VHintContents()->Rect().sizeDelta.x * b.VHintContents()->Rect().localScale.x, f.helper.BoardSize.x,
                1e-2);
    EXPECT_NEAR(b.HHintContents()->Rect().sizeDelta.y * b.HHintContents()->Rect().localScale.y, f.helper.BoardSize.y,
                1e-2);
    EXPECT_NEAR(b.HHintContents()->Rect().sizeDelta.x * b.HHintContents()->Rect().localScale.x,
                f.helper.HorizontalHintWidth, 1e-2);
    EXPECT_FALSE(b.ZoomLineTexts().front()->Visible());
    b.ToggleWholeBoard();
    EXPECT_FLOAT_EQ(b.ZoomScale(), opening);
    EXPECT_NEAR(b.GetScalableRect().x, moved.x, 1e-3);
    EXPECT_NEAR(b.GetScalableRect().y, moved.y, 1e-3);

    // Zoomed in past the opening view the clues keep their size.
    Spread(b, Centre(f), 500, 1400, 6);
    EXPECT_GT(b.ZoomScale(), opening);
    EXPECT_FLOAT_EQ(b.VHintContents()->Rect().localScale.x, 1);
  }
  {
    // Ten columns never zoom, so the button does nothing there.
    BoardFixture small(Square(10));
    small.helper.InitBoardSizes(small.level);
    EXPECT_FLOAT_EQ(small.helper.OpeningZoom, 1);
    BoardUI& sb = small.Build();
    EXPECT_FALSE(sb.CanZoom());
    sb.ToggleWholeBoard();
    EXPECT_FLOAT_EQ(sb.ZoomScale(), 1);
  }
  {
    // Fifteen columns of single-digit runs fit whole and toggle to a close-up.
    BoardFixture open(std::vector<std::string>(15, "#.#.#.#.#.#.#.#"));
    open.helper.InitBoardSizes(open.level);
    EXPECT_FLOAT_EQ(open.helper.OpeningZoom, 1);
    BoardUI& ob = open.Build();
    EXPECT_FLOAT_EQ(ob.ZoomScale(), 1);
    ob.ToggleWholeBoard();
    EXPECT_FLOAT_EQ(ob.ZoomScale(), 1.5f);
    ob.ToggleWholeBoard();
    EXPECT_FLOAT_EQ(ob.ZoomScale(), 1);
  }
}

}  // namespace
}  // namespace game
