// A topic's banner keeps its white text readable whatever colour the topic brings.
#include <gtest/gtest.h>

#include "style/Style.h"

namespace game::style {
namespace {

TEST(BannerColorTest, WhiteTextReadsAtFourAndAHalfToOneOnEveryTopicColour) {
  const engine::Color topics[] = {
      {0.54f, 0.35f, 0.20f, 1},  // brown, dark enough already
      {0.96f, 0.62f, 0.20f, 1},  // the orange of the old banner
      {1, 1, 1, 1},              // white
      {1, 0.95f, 0.40f, 1},      // pale yellow
      {0, 0, 0, 1},
      kEvoBanner,
  };
  for (const engine::Color& topic : topics) {
    SCOPED_TRACE(topic.r + topic.g * 10 + topic.b * 100);
    const engine::Color banner = BannerColor(topic);
    EXPECT_GE(ContrastRatio(banner, kBannerText), kBannerContrast);
    // Only as dark as needed: a colour that already passes is kept.
    if (ContrastRatio(topic, kBannerText) >= kBannerContrast) EXPECT_FLOAT_EQ(banner.r, topic.r);
  }
  EXPECT_NEAR(ContrastRatio({0, 0, 0, 1}, {1, 1, 1, 1}), 21.0f, 0.01f);
  EXPECT_NEAR(ContrastRatio({0.5f, 0.5f, 0.5f, 1}, {0.5f, 0.5f, 0.5f, 1}), 1.0f, 1e-5f);
}

}  // namespace
}  // namespace game::style
