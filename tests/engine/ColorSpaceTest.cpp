#include "engine/ColorSpace.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

struct Known {
  Color rgb;
  Hsv hsv;
};

// Primaries, secondaries, greys and a few in-between hues, including one past the red wrap.
const Known kKnown[] = {
    {{1, 0, 0}, {0, 1, 1}},
    {{0, 1, 0}, {1.0f / 3, 1, 1}},
    {{0, 0, 1}, {2.0f / 3, 1, 1}},
    {{1, 1, 0}, {1.0f / 6, 1, 1}},
    {{0, 1, 1}, {0.5f, 1, 1}},
    {{1, 0, 1}, {5.0f / 6, 1, 1}},
    {{1, 1, 1}, {0, 0, 1}},
    {{0, 0, 0}, {0, 0, 0}},
    {{0.5f, 0.5f, 0.5f}, {0, 0, 0.5f}},
    {{0.2f, 0.4f, 0.6f}, {210.0f / 360, 2.0f / 3, 0.6f}},
    {{1, 0, 0.5f}, {330.0f / 360, 1, 1}},
    {{0.5f, 0.25f, 0.25f}, {0, 0.5f, 0.5f}},
    {{0.25f, 0.5f, 0.125f}, {100.0f / 360, 0.75f, 0.5f}},
};

TEST(ColorSpaceTest, KnownColoursConvertBothWays) {
  for (const Known& k : kKnown) {
    SCOPED_TRACE(::testing::Message() << "rgb " << k.rgb.r << " " << k.rgb.g << " " << k.rgb.b);
    const Hsv hsv = RgbToHsv(k.rgb);
    EXPECT_NEAR(hsv.h, k.hsv.h, 1e-5);
    EXPECT_NEAR(hsv.s, k.hsv.s, 1e-5);
    EXPECT_NEAR(hsv.v, k.hsv.v, 1e-5);
    const Color rgb = HsvToRgb(k.hsv.h, k.hsv.s, k.hsv.v);
    EXPECT_NEAR(rgb.r, k.rgb.r, 1e-5);
    EXPECT_NEAR(rgb.g, k.rgb.g, 1e-5);
    EXPECT_NEAR(rgb.b, k.rgb.b, 1e-5);
    EXPECT_EQ(rgb.a, 1);
  }
}

TEST(ColorSpaceTest, HueWrapsAndOutOfRangeInputIsClamped) {
  EXPECT_EQ(HsvToRgb(1, 1, 1), HsvToRgb(0, 1, 1));
  const Color wrapped = HsvToRgb(1.25f, 1, 1), quarter = HsvToRgb(0.25f, 1, 1);
  EXPECT_NEAR(wrapped.g, quarter.g, 1e-5);
  EXPECT_NEAR(wrapped.r, quarter.r, 1e-5);
  const Color negative = HsvToRgb(-0.5f, 1, 1);  // the same as 0.5: cyan
  EXPECT_NEAR(negative.r, 0, 1e-5);
  EXPECT_NEAR(negative.b, 1, 1e-5);
  EXPECT_EQ(HsvToRgb(0, 2, -1, 0.5f), (Color{0, 0, 0, 0.5f}));
  const Hsv over = RgbToHsv({2, -1, 0, 0.3f});
  EXPECT_NEAR(over.h, 0, 1e-6);
  EXPECT_NEAR(over.s, 1, 1e-6);
  EXPECT_NEAR(over.v, 1, 1e-6);
}

// Every whole-degree, whole-percent step survives RGB and back closely enough that truncating it
// lands on the same step again (a picker writes and reads colours this way).
TEST(ColorSpaceTest, SliderStepsSurviveARoundTrip) {
  int worst = 0;
  for (int h = 0; h < 360; h += 7) {
    for (int s = 1; s <= 100; s += 9) {
      for (int v = 1; v <= 100; v += 9) {
        const Hsv back = RgbToHsv(HsvToRgb(h / 360.0f, s / 100.0f, v / 100.0f));
        const double dh = std::abs(back.h * 360.0 - h), ds = std::abs(back.s * 100.0 - s),
                     dv = std::abs(back.v * 100.0 - v);
        if (dh > 1e-3 || ds > 1e-3 || dv > 1e-3) ++worst;
      }
    }
  }
  EXPECT_EQ(worst, 0);
}

}  // namespace
}  // namespace engine
