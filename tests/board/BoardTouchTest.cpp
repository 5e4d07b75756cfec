// From a finger on the glass to a cell: screen pixels through the touch dispatcher, the layout and
// the (possibly zoomed) board must land on the cell that is drawn under the finger, on screens whose
// pixels are not layout units.
#include <gtest/gtest.h>

#include "BoardFixture.h"
#include "board/TouchDispatcher.h"
#include "engine/Canvas.h"

namespace game {
namespace {

TEST(BoardTouchTest, LayoutSpaceAgreesWithTheEngineCanvas) {
  const VisualConfigs cfg;
  for (auto [w, h] : {std::pair{1080, 1920}, {720, 1280}, {1080, 2400}, {1536, 2048}, {1440, 3200}, {2048, 1536}}) {
    const VisualHelper v(cfg, ScreenMetrics::Full(static_cast<float>(w), static_cast<float>(h)));
    const engine::Vec2 canvas = engine::Canvas::SizeFor(w, h);
    EXPECT_NEAR(v.CanvasSize.x, canvas.x, 0.01f) << w << "x" << h;
    EXPECT_NEAR(v.CanvasSize.y, canvas.y, 0.01f) << w << "x" << h;
    EXPECT_NEAR(v.ConvertToCanvasPos({1, 1}).x, 1 / engine::Canvas::ScaleFactorFor(w, h), 1e-5f);
  }
}

struct Recorder {
  std::vector<Vector2Int> began, ended;
};

TEST(BoardTouchTest, FingerLandsOnTheCellDrawnUnderIt) {
  for (auto [w, h] : {std::pair{720, 1280}, {1536, 2048}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    testing::BoardFixture f(testing::Square(20), {0.9f, 0.2f, 0.3f, 1}, w, h);
    BoardUI& board = f.Build();
    TouchDispatcher dispatcher(f.helper);
    Recorder rec;
    auto cellOf = [&](engine::Vec2 pos) { return f.helper.GetCellIndex(pos, board.GetScalableRect()); };
    dispatcher.OnTouchBegan.Add([&](TouchEvent e) { rec.began.push_back(cellOf(e.pos)); });
    dispatcher.OnDragEnded.Add([&](TouchEvent e) {
      rec.began.push_back(cellOf(e.startPos));
      rec.ended.push_back(cellOf(e.pos));
    });
    const int hook = f.app.AddHook(engine::FramePhase::Update, [&] { dispatcher.Update(); });
    auto screenCentre = [&](Vector2Int c) { return board.GetCellUI(c)->Node()->Rect().WorldRect().center(); };

    f.app.Drag(screenCentre({3, 4}), screenCentre({9, 4}), 6);
    ASSERT_EQ(rec.ended.size(), 1u);
    EXPECT_EQ(rec.began.front(), (Vector2Int{3, 4}));
    EXPECT_EQ(rec.ended.back(), (Vector2Int{9, 4}));

    // Zoomed and panned: the same holds for cells now elsewhere on the screen.
    const engine::Vec2 c = f.CellCentre(13, 6);  // layout units, as the dispatcher reports them
    MultiTouchEvent e;
    e.pos1 = c - engine::Vec2{250, 0};
    e.pos2 = c + engine::Vec2{250, 0};
    e.baseDelta = e.pos2 - e.pos1;
    board.OnZoomBegan(e);
    for (int i = 0; i < 30; ++i) {
      e.delta = e.baseDelta * 1.8f;
      board.OnZoomMoved(e);
    }
    ASSERT_GT(board.ZoomScale(), 1.7f);
    f.app.Step();
    rec = {};
    f.app.Drag(screenCentre({12, 5}), screenCentre({12, 8}), 6);
    ASSERT_EQ(rec.ended.size(), 1u);
    EXPECT_EQ(rec.began.front(), (Vector2Int{12, 5}));
    EXPECT_EQ(rec.ended.back(), (Vector2Int{12, 8}));
    f.app.RemoveHook(hook);
  }
}

}  // namespace
}  // namespace game
