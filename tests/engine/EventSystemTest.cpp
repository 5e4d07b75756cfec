#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Log.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/EventSystem.h"
#include "engine/Graphic.h"
#include "engine/Node.h"
#include "engine/RectMask.h"
#include "platform/Input.h"

namespace {

using engine::Vec2;

std::vector<std::string> gEvents;

struct Clickable : engine::Component,
                   engine::IPointerDownHandler,
                   engine::IPointerUpHandler,
                   engine::IPointerClickHandler {
  void OnPointerDown(engine::PointerEventData&) override { gEvents.push_back(Name() + " down"); }
  void OnPointerUp(engine::PointerEventData&) override { gEvents.push_back(Name() + " up"); }
  void OnPointerClick(engine::PointerEventData&) override { gEvents.push_back(Name() + " click"); }
};

// Begin and end are logged as events, while movement is summed from the deltas, so a lost or
// doubled drag frame shows up in the total.
struct Draggable : engine::Component, engine::IBeginDragHandler, engine::IDragHandler, engine::IEndDragHandler {
  Vec2 moved;
  void OnBeginDrag(engine::PointerEventData&) override { gEvents.push_back(Name() + " begin-drag"); }
  void OnDrag(engine::PointerEventData& e) override { moved += e.delta; }
  void OnEndDrag(engine::PointerEventData&) override { gEvents.push_back(Name() + " end-drag"); }
};

struct Hoverable : engine::Component, engine::IPointerEnterHandler, engine::IPointerExitHandler {
  void OnPointerEnter(engine::PointerEventData&) override { gEvents.push_back(Name() + " enter"); }
  void OnPointerExit(engine::PointerEventData&) override { gEvents.push_back(Name() + " exit"); }
};

// Layout units on a 540 × 960 screen: one unit is half a pixel.
class EventSystemTest : public ::testing::Test {
 protected:
  // Along the middle row A spans x -100 to 100 and B spans -50 to 150, so x -20 lies on both and x
  // -70 on A alone. Panel comes after Scroller, which puts B on top where they overlap.
  void SetUp() override {
    base::Log::SetStderr(false);
    gEvents.clear();
    canvas = engine::Node::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    auto* background = Box("Background", canvas, {0, 0}, {1080, 1920});
    background->GetGraphic()->raycastTarget = false;
    scroller = Box("Scroller", canvas, {0, 0}, {800, 800});
    scroller->AddComponent<Draggable>();
    // A handles clicks but not drags, so a drag that starts on it is taken by its parent Scroller.
    a = Box("A", scroller, {0, 0}, {200, 200});
    a->AddComponent<Clickable>();
    panel = Box("Panel", canvas, {0, 0}, {400, 400});
    panel->GetGraphic()->raycastTarget = false;
    group = panel->AddComponent<engine::CanvasGroup>();
    b = Box("B", panel, {50, 0}, {200, 200});
    b->AddComponent<Clickable>();
  }

  engine::Node* Box(const char* name, engine::Node* parent, Vec2 pos, Vec2 size) {
    auto* n = engine::Node::Create(name, parent);
    n->Rect().anchoredPosition = pos;
    n->Rect().sizeDelta = size;
    n->AddComponent<engine::SolidRect>(engine::Color(1, 1, 1, 1));
    return n;
  }
  // A canvas point in layout units → screen pixels.
  static Vec2 Px(Vec2 units) { return {units.x * 0.5f + 270, units.y * 0.5f + 480}; }

  engine::HeadlessApp app{540, 960};
  engine::Node *canvas, *scroller, *a, *panel, *b;
  engine::CanvasGroup* group;
};

TEST_F(EventSystemTest, TopmostGraphicTakesTheTapThroughCanvasGroups) {
  struct Case {
    const char* name;
    bool blocks, interactable;
    Vec2 at;
    const char* hit;
  };
  const Case cases[] = {
      {"B above A", true, true, {-20, 0}, "B"},
      {"outside B: A", true, true, {-70, 0}, "A"},
      {"group lets touches through", false, true, {-20, 0}, "A"},
      {"not interactable still blocks", true, false, {-20, 0}, "B"},
  };
  for (const auto& c : cases) {
    // Both flags are set for every case, so nothing carries over from the case before.
    group->blocksRaycasts = c.blocks;
    group->interactable = c.interactable;
    gEvents.clear();
    app.Tap(Px(c.at));
    const std::string hit = c.hit;
    EXPECT_EQ(gEvents, (std::vector<std::string>{hit + " down", hit + " up", hit + " click"})) << c.name;
    engine::Node* over = engine::EventSystem::Raycast(Px(c.at));
    ASSERT_NE(over, nullptr) << c.name;
    EXPECT_EQ(over->Name(), hit) << c.name;
  }
  group->interactable = false;
  // The group on Panel covers B as its descendant; A sits under Scroller, outside that group. The
  // flag leaves event delivery alone, as the last case shows, so a control has to ask for it.
  EXPECT_FALSE(engine::CanvasGroup::GroupsAllowInteraction(b));
  EXPECT_TRUE(engine::CanvasGroup::GroupsAllowInteraction(a));
}

TEST_F(EventSystemTest, SiblingOrderMaskAndPointerOverControl) {
  panel->SetAsFirstSibling();  // now drawn first, below the scroller
  EXPECT_EQ(engine::EventSystem::Raycast(Px({-20, 0}))->Name(), "A");
  panel->SetAsLastSibling();

  // A mask smaller than B hides the part of B outside it from touches.
  panel->Rect().sizeDelta = {100, 400};
  // Panel is now 100 wide and spans x -50 to 50, so x 20 is a point of B that the mask still lets
  // through.
  panel->AddComponent<engine::RectMask>();
  EXPECT_EQ(engine::EventSystem::Raycast(Px({20, 0}))->Name(), "B");
  EXPECT_EQ(engine::EventSystem::Raycast(Px({-80, 0}))->Name(), "A");

  // Over the background (not a raycast target) there is no control.
  app.TouchDown(3, Px({450, 900}));
  app.Step();
  EXPECT_FALSE(engine::EventSystem::IsPointerOverControl(3));
  app.TouchMove(3, Px({20, 0}));
  app.Step();
  EXPECT_TRUE(engine::EventSystem::IsPointerOverControl(3));
  app.TouchUp(3, Px({20, 0}));
  app.Step();
  EXPECT_TRUE(gEvents.empty());  // a touch that began elsewhere never clicks
}

TEST_F(EventSystemTest, DragPastThresholdCancelsTheClick) {
  engine::EventSystem::SetPixelDragThreshold(10);
  auto* drag = scroller->GetComponent<Draggable>();
  // Five pixels: still a tap.
  app.Drag(Px({-70, 0}), Px({-70, 0}) + Vec2{5, 0}, 5);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"A down", "A up", "A click"}));
  gEvents.clear();
  // Forty pixels: a drag of the scroller; the button is released without a click.
  app.Drag(Px({-70, 0}), Px({-70, 0}) + Vec2{40, 0}, 8);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"A down", "Scroller begin-drag", "A up", "Scroller end-drag"}));
  // Eight steps of 5 px cover the 40 px. The second step reaches the threshold and its own delta
  // already counts, which gives 7 × 5 = 35.
  EXPECT_NEAR(drag->moved.x, 35, 1e-3f);  // from the frame the drag began (10 px) to the end
}

TEST_F(EventSystemTest, ARestingMouseFollowsWhatChangesUnderIt) {
  b->AddComponent<Hoverable>();
  scroller->GetGraphic()->raycastTarget = false;  // B alone is under the mouse
  a->GetGraphic()->raycastTarget = false;
  platform::Input::MouseMove(Px({20, 0}));
  app.Step();
  EXPECT_EQ(gEvents, (std::vector<std::string>{"B enter"}));
  gEvents.clear();
  // Nothing changes: the mouse stays over B without a word.
  app.Step(30);
  EXPECT_TRUE(gEvents.empty());

  // B moves away from under the resting mouse: its pixels changed there, so the exit comes at once.
  b->Rect().anchoredPosition = {400, 0};
  app.Step(2);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"B exit"}));
  gEvents.clear();

  // An invisible control over the mouse draws nothing, yet the mouse finds it within a quarter second.
  auto* blocker = Box("Blocker", canvas, {20, 0}, {100, 100});
  blocker->GetGraphic()->color = engine::Color(1, 1, 1, 0);
  blocker->AddComponent<Hoverable>();
  app.Step(16);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"Blocker enter"}));
  gEvents.clear();
  // It goes away: the node is gone, so the mouse is over nothing on the next frame.
  EXPECT_TRUE(engine::EventSystem::IsPointerOverControl());
  engine::Destroy(blocker);
  app.Step(2);
  EXPECT_FALSE(engine::EventSystem::IsPointerOverControl());
}

}  // namespace
