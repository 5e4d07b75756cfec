/*
 * Drives a button with simulated taps, drags and held touches, and checks the events it raises and
 * the tint it puts on its graphic. Each test starts from a newly built node holding a SolidRect
 * and a Button, with a counting listener already on onClick. Touches go in through the app, and
 * colour checks follow a Step so that the new state has reached the graphic.
 */
#include "engine/ui/Button.h"

#include <string>

#include "UiFixture.h"
#include "engine/CanvasGroup.h"
#include "engine/EventSystem.h"

namespace engine::ui {
namespace {

class ButtonTest : public testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    node = Place("btn_yes", 540, 960, 300, 120);
    image = node->AddComponent<SolidRect>(Color(0.2f, 0.4f, 1.0f, 1));
    button = node->AddComponent<Button>();
    button->onClick.AddListener([this] { ++clicks; });
    app.Step();
  }
  Node* node = nullptr;
  SolidRect* image = nullptr;
  Button* button = nullptr;
  int clicks = 0;
};

TEST_F(ButtonTest, TapInsideClicksOnce) {
  std::string events;
  button->onPress.AddListener([&] { events += "press "; });
  button->onRelease.AddListener([&] { events += "release "; });
  button->onClick.AddListener([&] { events += "click "; });
  app.Tap({540, 960});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(events, "press release click ");
  app.Tap({100, 100});   // outside
  // The node is centred on (540, 960), so it spans x 390 to 690 and y 900 to 1020.
  app.Tap({689, 1019});  // just inside the top-right corner
  EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonTest, NoClickWhenNotInteractableOrGroupForbidsOrReleasedOutside) {
  button->SetInteractable(false);
  app.Tap({540, 960});
  EXPECT_EQ(clicks, 0);
  button->SetInteractable(true);

  auto* group = node->AddComponent<CanvasGroup>();
  group->interactable = false;
  app.Tap({540, 960});
  EXPECT_EQ(clicks, 0);
  group->interactable = true;

  // Pressed inside, released outside.
  app.Drag({540, 960}, {540, 1300}, 6);
  // The drag ends at y = 1300, past the top edge at 1020.
  EXPECT_EQ(clicks, 0);
  app.Tap({540, 960});
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ListenersCanBeRemovedAndAFailingOneDoesNotStopOthers) {
  int second = 0;
  // Sits between the fixture's counter and the listener below, so second rises only if the call
  // continues past the throw.
  const auto id = button->onClick.AddListener([] { throw std::runtime_error("boom"); });
  button->onClick.AddListener([&] { ++second; });
  app.Tap({540, 960});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(second, 1);
  button->onClick.RemoveListener(id);
  app.Tap({540, 960});
  EXPECT_EQ(second, 2);
}

TEST_F(ButtonTest, TintFollowsPressAndDisabledStatesOverTheGraphicsOwnColour) {
  button->colors.fadeDuration = 0;
  // Copied first, because the tint is written into image->color itself.
  const Color base = image->color;
  app.TouchDown(0, {540, 960});
  app.Step();
  EXPECT_EQ(button->CurrentState(), Selectable::State::Pressed);
  EXPECT_NEAR(image->color.b, base.b * button->colors.pressedColor.b, 1e-4);
  app.TouchUp(0, {540, 960});
  app.Step(2);
  EXPECT_EQ(image->color, base);

  // The game recolours the graphic: the tint applies over the new colour.
  image->color = Color(1, 0, 0, 1);
  button->SetInteractable(false);
  app.Step();
  // The new red and alpha are both 1, so the product is the disabled colour's own value.
  EXPECT_NEAR(image->color.r, button->colors.disabledColor.r, 1e-4);
  EXPECT_NEAR(image->color.a, button->colors.disabledColor.a, 1e-4);
  button->SetInteractable(true);
  app.Step();
  EXPECT_EQ(image->color, Color(1, 0, 0, 1));
}

}  // namespace
}  // namespace engine::ui
