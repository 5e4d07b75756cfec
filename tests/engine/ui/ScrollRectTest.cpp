/*
 * Tests scrolling by playing touches on a real list and reading back the content's vertical
 * offset. The fixture builds a masked viewport with taller content, allows vertical scrolling only
 * and collects each reported position. Offset 0 shows the top, and larger values move the content
 * up. Drags, springing and gliding need frames to play out, so the tests step the app before they
 * compare.
 */
#include "engine/ui/ScrollRect.h"

#include <cmath>
#include <vector>

#include "UiFixture.h"
#include "engine/RectMask.h"
#include "engine/ui/Button.h"

namespace engine::ui {
namespace {

// A 400 x 500 viewport centred at (540, 960) over a 2000-tall content hanging from its top edge.
class ScrollRectTest : public testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    view = Place("Scroll", 540, 960, 400, 500);
    view->AddComponent<SolidRect>(Color(0.1f, 0.1f, 0.1f, 1));
    view->AddComponent<RectMask>();
    content = Node::Create("Content", view);
    auto& rt = content->Rect();
    // Anchored to the viewport's top edge with the pivot at its own top, so the offset is 0 at
    // rest; a sizeDelta width of 0 means as wide as the viewport.
    rt.anchorMin = {0, 1};
    rt.anchorMax = {1, 1};
    rt.pivot = {0.5f, 1};
    rt.sizeDelta = {0, 2000};
    content->AddComponent<SolidRect>(Color(0.5f, 0.5f, 0.5f, 1));
    scroll = view->AddComponent<ScrollRect>();
    scroll->content = content;
    scroll->horizontal = false;
    scroll->onValueChanged.AddListener([this](Vec2 p) { changes.push_back(p.y); });
    app.Step();
  }
  float Y() const { return content->Rect().anchoredPosition.y; }

  Node* view = nullptr;
  Node* content = nullptr;
  ScrollRect* scroll = nullptr;
  std::vector<float> changes;
};

TEST_F(ScrollRectTest, NormalizedPositionMapsTopToOneAndBottomToZero) {
  EXPECT_FLOAT_EQ(scroll->VerticalNormalizedPosition(), 1);
  // The content can travel 2000 - 500 = 1500, and y = (1 - normalized) * 1500, so 0.2 gives 1200.
  const struct { float normalized, y; } cases[] = {{0, 1500}, {0.5f, 750}, {1, 0}, {0.2f, 1200}};
  for (const auto& c : cases) {
    scroll->SetVerticalNormalizedPosition(c.normalized);
    EXPECT_NEAR(Y(), c.y, 0.01) << c.normalized;
    EXPECT_NEAR(scroll->VerticalNormalizedPosition(), c.normalized, 1e-4) << c.normalized;
  }
  app.Step();
  ASSERT_FALSE(changes.empty());
  EXPECT_NEAR(changes.back(), 0.2f, 1e-4);
  const size_t n = changes.size();
  app.Step(3);  // nothing moves: no events
  EXPECT_EQ(changes.size(), n);
  // Content shorter than the view rests at the top, whatever position is asked for.
  content->Rect().sizeDelta = {0, 300};
  app.Step(60);
  EXPECT_NEAR(Y(), 0, 0.5);
  scroll->SetVerticalNormalizedPosition(0);
  EXPECT_NEAR(Y(), 0, 0.5);
}

TEST_F(ScrollRectTest, DragScrollsAndInertiaCarriesOnThenStops) {
  app.Drag({540, 800}, {540, 1000}, 10);
  const float released = Y();
  // The finger moves 200; the content may lag a little behind but must not overtake it.
  EXPECT_GT(released, 150);
  EXPECT_LE(released, 200.5f);
  app.Step(5);
  EXPECT_GT(Y(), released + 1);  // still gliding
  app.Step(300);
  const float rest = Y();
  app.Step(10);
  EXPECT_FLOAT_EQ(Y(), rest);
  EXPECT_FLOAT_EQ(scroll->Velocity().y, 0);
  EXPECT_LT(scroll->VerticalNormalizedPosition(), 1);
}

TEST_F(ScrollRectTest, ElasticSpringsBackClampedNeverLeaves) {
  // Without inertia, the way back after release is the spring's work alone.
  scroll->inertia = false;
  app.TouchDown(0, {540, 1000});
  app.Step();
  for (int i = 1; i <= 10; ++i) {
    app.TouchMove(0, {540, 1000.0f - 30.0f * static_cast<float>(i)});
    app.Step();
  }
  // Pulled 300 past the top: the rubber band gives less than the finger moved.
  EXPECT_LT(Y(), 0);
  EXPECT_GT(Y(), -300);
  app.TouchUp(0, {540, 700});
  app.Step(120);
  EXPECT_NEAR(Y(), 0, 0.5);

  scroll->movementType = ScrollRect::MovementType::Clamped;
  app.Drag({540, 1000}, {540, 700}, 10);
  // Clamped content does not give at all when pulled past the top, hence the exact 0.
  EXPECT_FLOAT_EQ(Y(), 0);
  // Four drags of 500 ask for 2000, more than the 1500 available, so the end stop is reached.
  app.Drag({540, 700}, {540, 1200}, 5);
  app.Drag({540, 700}, {540, 1200}, 5);
  app.Drag({540, 700}, {540, 1200}, 5);
  app.Drag({540, 700}, {540, 1200}, 5);
  EXPECT_LE(Y(), 1500.01f);
}

TEST_F(ScrollRectTest, ButtonsInsideDoNotClickWhenTheListIsDragged) {
  Node* b = Node::Create("btn_item", content);
  b->Rect().anchorMin = b->Rect().anchorMax = {0.5f, 1};
  b->Rect().anchoredPosition = {0, -100};
  b->Rect().sizeDelta = {300, 150};
  b->AddComponent<SolidRect>();
  int clicks = 0;
  b->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  app.Step();
  // The button's centre is 100 below the view's top (1210): at y = 1110.
  app.Drag({540, 1110}, {540, 1180}, 5);
  // The button covers y from 1035 to 1185, so the finger goes down and up within its original
  // area; only the drag keeps it from clicking.
  EXPECT_EQ(clicks, 0);
  app.Step(120);
  // Back at the top, the button's centre is at 1110 again, where the tap lands.
  scroll->SetVerticalNormalizedPosition(1);
  app.Tap({540, 1110});
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace engine::ui
