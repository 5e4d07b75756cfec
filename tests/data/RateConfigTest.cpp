#include "records/RateConfig.h"

#include <gtest/gtest.h>

#include "records/JsonDataSerializer.h"

namespace game {
namespace {

// The store link the rating prompt opens: a stored link wins, an empty or missing one falls back to
// the deployment setting (records saved before it was configured hold "").
TEST(RateConfig, RateUrlFallsBackToTheSettingWhenTheStoredLinkIsEmpty) {
  RateConfig::SetDefaultUrls("https://apps.example/ios-review", "https://store.example/tessel");
  const std::string setting = RateConfig::DefaultIOSUrl();  // the desktop and headless builds count as iOS
  RateConfig config;
  config.rateIOSUrl = "";
  config.rateAndroidUrl = "";
  EXPECT_EQ(config.RateUrl(false), setting);
  config.rateIOSUrl = std::nullopt;
  config.rateAndroidUrl = std::nullopt;
  EXPECT_EQ(config.RateUrl(false), setting);
  config.rateIOSUrl = "https://remote.example/review";
  config.rateAndroidUrl = "https://remote.example/review";
  EXPECT_EQ(config.RateUrl(false), "https://remote.example/review");
  RateConfig::SetDefaultUrls("", "");
}

}  // namespace
}  // namespace game
