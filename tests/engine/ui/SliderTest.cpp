/*
 * Checks a Slider both from code and by touch on a 400-unit track. The value shows in three places
 * that have to agree: the slider itself, the anchors of its fill and handle, and the list of
 * values its listener has seen. The touch test converts screen x to a value along the track.
 */
#include "engine/ui/Slider.h"

#include <vector>

#include "UiFixture.h"

namespace engine::ui {
namespace {

class SliderTest : public testing::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A 400-wide track from x = 340 to 740, fill and handle inside it.
    node = Place("scroll_bar", 540, 500, 400, 40);
    node->AddComponent<SolidRect>(Color(0.3f, 0.3f, 0.3f, 1));
    fill = Node::Create("Fill", node);
    // The fill starts with no width of its own, so its anchors alone decide how much of the track
    // it covers.
    fill->Rect().anchorMin = {0, 0};
    fill->Rect().anchorMax = {0, 1};
    fill->Rect().sizeDelta = {0, 0};
    handle = Node::Create("Handle", node);
    handle->Rect().sizeDelta = {40, 40};
    slider = node->AddComponent<Slider>();
    slider->fillRect = fill;
    slider->handleRect = handle;
    slider->onValueChanged.AddListener([this](float v) { seen.push_back(v); });
    app.Step();
  }
  Node* node = nullptr;
  Node* fill = nullptr;
  Node* handle = nullptr;
  Slider* slider = nullptr;
  std::vector<float> seen;
};

TEST_F(SliderTest, SetValueNotifiesOnlyOnChangeAndWithoutNotifyStaysSilent) {
  slider->SetValue(0.25f);
  slider->SetValue(0.25f);
  slider->SetValueWithoutNotify(0.75f);
  // Exactly one entry: neither the repeated 0.25 nor the silent 0.75 reached the listener.
  EXPECT_EQ(seen, std::vector<float>{0.25f});
  EXPECT_FLOAT_EQ(slider->Value(), 0.75f);
  // The visuals follow either way.
  EXPECT_FLOAT_EQ(fill->Rect().anchorMax.x, 0.75f);
  EXPECT_FLOAT_EQ(handle->Rect().anchorMin.x, 0.75f);
  slider->SetValue(7);  // clamped
  EXPECT_FLOAT_EQ(slider->Value(), 1);
  EXPECT_EQ(seen.back(), 1.0f);
}

TEST_F(SliderTest, RangeWholeNumbersAndDirection) {
  slider->SetMaxValue(10);
  slider->wholeNumbers = true;
  // 3.6 rounds to 4, and 4 / 10 gives the normalized 0.4.
  slider->SetValue(3.6f);
  EXPECT_FLOAT_EQ(slider->Value(), 4);
  EXPECT_FLOAT_EQ(slider->NormalizedValue(), 0.4f);
  slider->direction = Slider::Direction::RightToLeft;
  // 3 of 10 is 0.3, filled from the right end, so the fill spans 0.7 to 1.
  slider->SetValueWithoutNotify(3);
  EXPECT_FLOAT_EQ(fill->Rect().anchorMin.x, 0.7f);
  EXPECT_FLOAT_EQ(fill->Rect().anchorMax.x, 1.0f);
}

TEST_F(SliderTest, PressingAndDraggingOnTheTrackSetsTheValue) {
  app.TouchDown(0, {440, 500});  // a quarter along
  app.Step();
  EXPECT_NEAR(slider->Value(), 0.25f, 1e-3);
  // (640 - 340) / 400 = 0.75; the small vertical drift has no effect.
  app.TouchMove(0, {640, 505});
  app.Step();
  EXPECT_NEAR(slider->Value(), 0.75f, 1e-3);
  app.TouchMove(0, {2000, 505});  // beyond the end
  app.Step();
  EXPECT_FLOAT_EQ(slider->Value(), 1);
  app.TouchUp(0, {2000, 505});
  app.Step();
  slider->SetInteractable(false);
  // On an interactable slider this tap would give 0.25, so a value still at 1 shows the tap was
  // ignored.
  app.Tap({440, 500});
  EXPECT_FLOAT_EQ(slider->Value(), 1);
}

}  // namespace
}  // namespace engine::ui
