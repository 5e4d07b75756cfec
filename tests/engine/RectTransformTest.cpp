/*
 * Checks how anchors, pivot, offsets, scale and rotation turn into world corners, and how screen
 * points map back into a rect's own space. The fixture has no canvas, so one layout unit is one
 * pixel on its 1080 × 1920 screen until a node is scaled. The canvas tests at the end cover the
 * scale factor between layout units and pixels, and the safe area.
 */
#include <gtest/gtest.h>

#include "base/Log.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Node.h"

namespace {

using engine::Vec2;

// The label goes into the failure message, since table-driven calls share one source line and
// would otherwise not tell which case failed.
void ExpectNear(Vec2 a, Vec2 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
}

// A rect's size is its anchor span plus sizeDelta, and its pivot sits at the pivot fraction of
// that span plus anchoredPosition. For "full stretch with offsets" the size is 1080 - 40 by 1920 -
// 60 = 1040 × 1860 and the pivot is at (530, 950), so the corners are (10, 20) and (1050, 1880).
struct LayoutCase {
  const char* name;
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Vec2 scale;
  float rotation;
  // These follow the rect's own corners, not the screen's extremes: turned by 90 degrees, the
  // offset (-50, -25) becomes (25, -50), so corner 0 lands at (565, 910), to the right of corner
  // 2.
  Vec2 worldBottomLeft, worldTopRight;  // corners 0 and 2 of GetWorldCorners
};

// A full-screen parent on a 1080 × 1920 screen: its local rect is (-540, -960, 1080, 1920).
const LayoutCase kCases[] = {
    {"centre", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {1, 1}, 0, {490, 935}, {590, 985}},
    {"top-left anchor, negative y below it",
     {0, 1},
     {0, 1},
     {0, 1},
     {10, -20},
     {100, 50},
     {1, 1},
     0,
     {10, 1850},
     {110, 1900}},
    {"bottom-right anchor", {1, 0}, {1, 0}, {1, 0}, {-5, 5}, {50, 50}, {1, 1}, 0, {1025, 5}, {1075, 55}},
    {"full stretch with offsets",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {-10, -10},
     {-40, -60},
     {1, 1},
     0,
     {10, 20},
     {1050, 1880}},
    {"top stretch", {0, 1}, {1, 1}, {0.5f, 1}, {0, -100}, {-20, 200}, {1, 1}, 0, {10, 1620}, {1070, 1820}},
    {"pivot corner with scale",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 0},
     {0, 0},
     {100, 100},
     {2, 2},
     0,
     {540, 960},
     {740, 1160}},
    {"pivot inside stretch",
     {0.2f, 0.5f},
     {0.6f, 0.5f},
     {0.25f, 0.5f},
     {0, 0},
     {0, 100},
     {1, 1},
     0,
     {216, 910},
     {648, 1010}},
    {"rotated 90 about the centre",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 0},
     {100, 50},
     {1, 1},
     90,
     {565, 910},
     {515, 1010}},
};

class RectTransformTest : public ::testing::Test {
 protected:
  void SetUp() override { base::Log::SetStderr(false); }
  engine::HeadlessApp app{1080, 1920};
};

TEST_F(RectTransformTest, AnchorsPivotsAndOffsetsTable) {
  auto* root = engine::Node::Create("Root");
  root->Rect().Stretch();
  for (const auto& c : kCases) {
    auto* n = engine::Node::Create(c.name, root);
    auto& rt = n->Rect();
    rt.anchorMin = c.anchorMin;
    rt.anchorMax = c.anchorMax;
    rt.pivot = c.pivot;
    rt.anchoredPosition = c.anchoredPosition;
    rt.sizeDelta = c.sizeDelta;
    rt.localScale = c.scale;
    rt.localRotation = c.rotation;
    const auto corners = rt.GetWorldCorners();
    ExpectNear(corners[0], c.worldBottomLeft, c.name);
    ExpectNear(corners[2], c.worldTopRight, c.name);
  }
}

TEST_F(RectTransformTest, OffsetsAndEdgeInsetsRoundTrip) {
  auto* root = engine::Node::Create("Root");
  root->Rect().Stretch();
  auto* n = engine::Node::Create("N", root);
  auto& rt = n->Rect();
  rt.SetAnchors({0, 0}, {1, 1});
  rt.pivot = {0.3f, 0.7f};
  rt.SetOffsetMin({10, 20});
  rt.SetOffsetMax({-30, -40});
  // Setting the second offset must leave the first as it was, even though both are stored through
  // the same position and size and the pivot is off centre.
  ExpectNear(rt.offsetMin(), {10, 20}, "offsetMin");
  ExpectNear(rt.offsetMax(), {-30, -40}, "offsetMax");
  ExpectNear(rt.GetWorldCorners()[0], {10, 20}, "bottom-left");
  ExpectNear(rt.GetWorldCorners()[2], {1050, 1880}, "top-right");

  rt.SetInsetAndSizeFromParentEdge(engine::RectTransform::Edge::Top, 100, 50);
  rt.SetInsetAndSizeFromParentEdge(engine::RectTransform::Edge::Right, 20, 200);
  // The top edge is 1920 - 100 = 1820 and the right edge 1080 - 20 = 1060. Sizes of 50 and 200
  // then give the bottom at 1770 and the left at 860.
  ExpectNear(rt.GetWorldCorners()[2], {1060, 1820}, "top-right after insets");
  ExpectNear(rt.GetWorldCorners()[0], {860, 1770}, "bottom-left after insets");

  rt.SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, 300);
  EXPECT_FLOAT_EQ(rt.Size().x, 300);
}

TEST_F(RectTransformTest, NestedScaleAndScreenPointConversion) {
  auto* root = engine::Node::Create("Root");
  root->Rect().Stretch();
  auto* parent = engine::Node::Create("P", root);
  parent->Rect().pivot = {0, 0};
  parent->Rect().sizeDelta = {200, 100};
  parent->Rect().localScale = {0.5f, 0.5f};
  auto* child = engine::Node::Create("C", parent);
  child->Rect().SetAnchors({1, 1}, {1, 1});
  child->Rect().pivot = {1, 1};
  child->Rect().sizeDelta = {20, 20};
  // The parent starts at the screen centre (540, 960) and its 200 × 100 units at half scale reach
  // (640, 1010). The child's 20 units shrink to 10 pixels.
  ExpectNear(child->Rect().GetWorldCorners()[2], {640, 1010}, "child top-right");
  ExpectNear(child->Rect().GetWorldCorners()[0], {630, 1000}, "child bottom-left");
  ExpectNear(child->Rect().Position(), {640, 1010}, "child pivot");

  Vec2 local;
  ASSERT_TRUE(child->Rect().ScreenPointToLocal({635, 1005}, &local));
  // The point lies (-5, -5) pixels from the pivot, and dividing by the scale of 0.5 gives (-10,
  // -10).
  ExpectNear(local, {-10, -10}, "screen to local");
  EXPECT_TRUE(child->Rect().ContainsScreenPoint({635, 1005}));
  EXPECT_FALSE(child->Rect().ContainsScreenPoint({625, 1005}));

  // Moving the pivot in world space moves anchoredPosition by the inverse scale.
  child->Rect().SetPosition({620, 1000});
  ExpectNear(child->Rect().anchoredPosition, {-40, -20}, "SetPosition");

  // A zero scale has no inverse, so the conversion reports failure instead of giving a point.
  parent->Rect().localScale = {0, 0};
  EXPECT_FALSE(child->Rect().ScreenPointToLocal({635, 1005}, &local));
}

TEST_F(RectTransformTest, CanvasStretchesOneAxisWithOneFactor) {
  struct Screen {
    int w, h;
    Vec2 size;
    float factor;
  };
  // The factor is the smaller of width / 1080 and height / 1920, and the size is the screen
  // divided by it. For 1536 × 2048 that is min(1.422, 1.067), so the height stays 1920 and the
  // width grows to 1440.
  const Screen screens[] = {{1080, 1920, {1080, 1920}, 1},
                            {1080, 2400, {1080, 2400}, 1},
                            {1536, 2048, {1440, 1920}, 2048.0f / 1920.0f},
                            {540, 960, {1080, 1920}, 0.5f},
                            {720, 1600, {1080, 2400}, 720.0f / 1080.0f}};
  for (const auto& s : screens) {
    ExpectNear(engine::Canvas::SizeFor(s.w, s.h), s.size, "canvas size");
    EXPECT_NEAR(engine::Canvas::ScaleFactorFor(s.w, s.h), s.factor, 1e-5f);
  }
}

TEST(CanvasMapping, LayoutUnitsMapToPixelsAndSafeArea) {
  base::Log::SetStderr(false);
  engine::HeadlessApp app(540, 960, engine::Rect(0, 30, 540, 900));
  auto* canvasNode = engine::Node::Create("Canvas");
  auto* canvas = canvasNode->AddComponent<engine::Canvas>();
  auto* n = engine::Node::Create("TopLeft", canvasNode);
  n->Rect().SetAnchors({0, 1}, {0, 1});
  n->Rect().pivot = {0, 1};
  n->Rect().anchoredPosition = {100, -100};
  n->Rect().sizeDelta = {200, 100};
  // The factor is 0.5 here, so 100 units in from the left and top are 50 pixels: (50, 960 - 50).
  ExpectNear(n->Rect().GetWorldCorners()[1], {50, 910}, "top-left corner in pixels");
  ExpectNear(n->Rect().GetWorldCorners()[3], {150, 860}, "bottom-right corner in pixels");
  ExpectNear(canvas->ScreenToCanvas({270, 480}), {540, 960}, "screen to canvas");
  // The safe area leaves 30 pixels free at the bottom and 960 - 930 = 30 at the top, which is 60
  // layout units each.
  EXPECT_FLOAT_EQ(canvas->SafeAreaBottom(), 60);
  EXPECT_FLOAT_EQ(canvas->SafeAreaTop(), 60);
  EXPECT_FLOAT_EQ(canvas->SafeAreaLeft(), 0);
}

}  // namespace
