/*
 * Opens the highlight colour popup on a colour stored in UserSettingData and drives it with taps.
 * The popup turns the colour into whole slider steps, hue out of 360 and saturation and value out
 * of 100, and its preview and tracks follow those steps. The stored colour must be set before
 * Open(), and it changes only through the save button. Reset and close leave it alone.
 */
#include "popups/ChangeHighLightColorPopup.h"

#include <gtest/gtest.h>

#include <cmath>

#include "GamePopupFixture.h"
#include "data/UserSettingData.h"
#include "engine/ColorSpace.h"
#include "engine/Image.h"
#include "engine/ui/Slider.h"
#include "popups/ColorPickerUI.h"
#include "popups/ColorSliderUI.h"

namespace game {
namespace {

using testing::GamePopupFixture;
using testing::SignalCounter;

class ChangeHighLightColorPopupTest : public ::testing::Test, public GamePopupFixture {
 protected:
  UserSettingData& Settings() { return data->Get<UserSettingData>(); }
  // The cast is unchecked, so this may be called only while the highlight colour popup is on top.
  ColorPickerUI* Picker() { return static_cast<ChangeHighLightColorPopup*>(Top())->Picker(); }
  void Open() {
    system->Show<ChangeHighLightColorPopup>();
    Settle();
    ASSERT_NE(Top(), nullptr);
    ASSERT_NE(Picker(), nullptr);
  }
  std::array<int, 3> Steps() {
    return {Picker()->SliderH()->Value(), Picker()->SliderS()->Value(), Picker()->SliderV()->Value()};
  }
  // Converts slider steps to the unit ranges of HsvToRgb: 200, 40, 70 become 0.556, 0.4 and 0.7.
  static engine::Color Hsv(int h, int s, int v) { return engine::HsvToRgb(h / 360.0f, s / 100.0f, v / 100.0f); }
};

// Colour channels get a small tolerance because they pass through float HSV conversions; alpha
// must match exactly.
void ExpectNear(const engine::Color& a, const engine::Color& b) {
  EXPECT_NEAR(a.r, b.r, 1e-5);
  EXPECT_NEAR(a.g, b.g, 1e-5);
  EXPECT_NEAR(a.b, b.b, 1e-5);
  EXPECT_EQ(a.a, b.a);
}

TEST_F(ChangeHighLightColorPopupTest, ShowsTheSavedColourOnItsSteps) {
  Settings().highlightColor = Hsv(200, 40, 70);
  Open();
  EXPECT_EQ(Steps(), (std::array<int, 3>{200, 40, 70}));
  ExpectNear(Picker()->GetColor(), Hsv(200, 40, 70));
  ExpectNear(Find("panel/color_picker/img_preview")->GetComponent<engine::Image>()->color, Hsv(200, 40, 70));
}

TEST_F(ChangeHighLightColorPopupTest, ResetShowsTheDefaultAndOnlySaveStoresIt) {
  const engine::Color saved = Hsv(200, 40, 70);
  Settings().highlightColor = saved;
  Open();
  // Bound after Open(), so only signals from the taps below are counted.
  SignalCounter<SettingChangedSignal> changed;
  const int version = Settings().Version;
  Tap("panel/buttons/btn_reset");
  const engine::Hsv def = engine::RgbToHsv(UserSettingData::kdefaultHighlightColor);
  // The casts cut off the fraction, which is the rounding the sliders are expected to use.
  EXPECT_EQ(Steps(), (std::array<int, 3>{static_cast<int>(def.h * 360), static_cast<int>(def.s * 100),
                                         static_cast<int>(def.v * 100)}));
  EXPECT_EQ(Settings().highlightColor, saved) << "nothing saved yet";
  EXPECT_EQ(Settings().Version, version);
  EXPECT_EQ(changed.count, 0);

  Tap("panel/buttons/btn_save");
  Settle();
  EXPECT_EQ(system->StackCount(), 0u);
  EXPECT_EQ(changed.count, 1);
  EXPECT_EQ(changed.last.key, "highlightColor");
  // One save raises the version by exactly one, and the reset before it by none.
  EXPECT_EQ(Settings().Version, version + 1);
  // The default lies between steps: what is stored is the step below, in full opacity.
  const engine::Color stored = Settings().highlightColor;
  EXPECT_EQ(stored.a, 1);
  ExpectNear(stored, Hsv(static_cast<int>(def.h * 360), static_cast<int>(def.s * 100), static_cast<int>(def.v * 100)));
}

TEST_F(ChangeHighLightColorPopupTest, ColoursBetweenStepsRoundDownAndSaveOpaque) {
  // In steps this is 200.7, 40.9 and 70.2, which must become 200, 40 and 70; rounding to nearest
  // would give 201 and 41. The alpha of 0.25 is there to be replaced by full opacity on saving.
  Settings().highlightColor = engine::HsvToRgb(200.7f / 360, 0.409f, 0.702f, 0.25f);
  Open();
  EXPECT_EQ(Steps(), (std::array<int, 3>{200, 40, 70}));
  Tap("panel/buttons/btn_save");
  ExpectNear(Settings().highlightColor, Hsv(200, 40, 70));
  // A colour saved from the steps reads back onto the same steps (no creeping down by one).
  for (int i = 0; i < 3; ++i) {
    // Lets the popup closed by the previous save finish its animation before the next one opens.
    Settle();
    Open();
    EXPECT_EQ(Steps(), (std::array<int, 3>{200, 40, 70})) << "round " << i;
    Tap("panel/buttons/btn_save");
  }
}

TEST_F(ChangeHighLightColorPopupTest, DraggingASliderRebuildsTheOtherTracksAndThePreview) {
  Settings().highlightColor = Hsv(0, 50, 80);
  Open();
  ColorPickerUI* picker = Picker();
  engine::ui::Slider* hue = picker->SliderH()->GetSlider();
  const engine::Rect track = hue->Node()->Rect().WorldRect();
  // A tap a quarter along the hue track.
  app->Tap({track.x + track.width * 0.25f, track.y + track.height / 2});
  // A quarter of 360 is 90, with one step allowed for where the tap lands. The checks below use
  // the value actually reached.
  EXPECT_NEAR(picker->SliderH()->Value(), 90, 1);
  const int h = picker->SliderH()->Value();
  const auto pixel = [](const engine::Texture& t, int i) {
    // Four bytes per pixel, so pixel 37 starts at byte 148.
    const auto* p = &t.Rgba()[static_cast<std::size_t>(i) * 4];
    return engine::Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1);
  };
  for (int i : {0, 37, 99}) {
    // Each track varies its own component and holds the others: pixel 37 is saturation 0.37 at
    // value 0.8 on one, and value 0.37 at saturation 0.5 on the other. The tolerance of 1/255 is
    // one level of an 8-bit channel.
    const engine::Color sat = engine::HsvToRgb(h / 360.0f, i / 100.0f, 0.8f);
    const engine::Color val = engine::HsvToRgb(h / 360.0f, 0.5f, i / 100.0f);
    const engine::Color gotSat = pixel(*picker->SaturationTrack(), i), gotVal = pixel(*picker->ValueTrack(), i);
    EXPECT_NEAR(gotSat.r, sat.r, 1.0 / 255) << i;
    EXPECT_NEAR(gotSat.g, sat.g, 1.0 / 255) << i;
    EXPECT_NEAR(gotVal.g, val.g, 1.0 / 255) << i;
    EXPECT_NEAR(gotVal.b, val.b, 1.0 / 255) << i;
  }
  ExpectNear(Find("panel/color_picker/img_preview")->GetComponent<engine::Image>()->color, Hsv(h, 50, 80));
  // Closing without saving keeps the stored colour.
  Tap("panel/btn_close");
  Settle();
  ExpectNear(Settings().highlightColor, Hsv(0, 50, 80));
}

}  // namespace
}  // namespace game
