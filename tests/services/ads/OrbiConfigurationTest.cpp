/*
 * Checks how OrbiConfiguration::Load combines a JSON asset with the deployment settings, what it
 * falls back to when the asset is bad or missing, and how RetryWait picks a wait. The fixture
 * gives each test its own temporary directory; Write puts the JSON text there and returns the path
 * to hand to Load. Tests that expect or rule out warnings hold a LogCapture across the Load call.
 */
#include "services/ads/OrbiConfiguration.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BuildInfo.h"
#include "base/Log.h"
#include "platform/Files.h"
#include "services/DeploymentSettings.h"

namespace game {
namespace {

namespace fs = std::filesystem;

class OrbiConfigurationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    // Process id plus a random number keeps test processes running side by side out of each
    // other's directory, which TearDown deletes whole.
    _root = fs::temp_directory_path() /
            ("tessel-ads-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
    fs::create_directories(_root);
  }
  void TearDown() override { fs::remove_all(_root); }

  // The file name is fixed, so a second call in the same test overwrites the first asset; load one
  // before writing the next.
  fs::path Write(const std::string& text) {
    const fs::path file = _root / "ad_configuration.json";
    platform::Files::WriteText(file, text);
    return file;
  }

  fs::path _root;
};

TEST_F(OrbiConfigurationTest, AssetGivesTheOptionsAndSettingsGiveKeyAndIds) {
  DeploymentSettings settings;
  settings.adSdkKey = "key";
  // The plain key must end up as the Android unit and the one with the _ios suffix as the iOS
  // unit; different values reveal a swap.
  settings.adUnitIds = {{"rewarded", "android-unit"}, {"rewarded_ios", "ios-unit"}};
  const auto config =
      OrbiConfiguration::Load(Write(R"({"autoInit": false, "logging": true, "retryWaitTimes": [5, 7.5]})"), &settings);
  EXPECT_FALSE(config.autoInit);
  EXPECT_TRUE(config.logging);
  EXPECT_EQ(config.retryWaitTimes, (std::vector<float>{5.0f, 7.5f}));
  EXPECT_EQ(config.sdkKey, "key");
  EXPECT_EQ(config.androidAdConfig.rewardedId, "android-unit");
  EXPECT_EQ(config.iOSAdConfig.rewardedId, "ios-unit");
}

TEST_F(OrbiConfigurationTest, BadAssetsKeepTheDefaults) {
  // The negative wait follows a valid 30, so the row also proves that one bad entry rejects the
  // whole list: keeping the good part would give {30} and not the four defaults.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"not JSON", "{autoInit"},
      {"not an object", "[1, 2]"},
      {"empty waits", R"({"retryWaitTimes": []})"},
      {"negative wait", R"({"retryWaitTimes": [30, -1]})"},
      {"text wait", R"({"retryWaitTimes": ["30"]})"},
      {"waits not a list", R"({"retryWaitTimes": 30})"},
      {"flags not bools", R"({"autoInit": "no", "logging": 1})"},
  };
  const OrbiConfiguration defaults;
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    base::LogCapture log;
    const auto config = OrbiConfiguration::Load(Write(text), nullptr);
    EXPECT_EQ(config.autoInit, defaults.autoInit);
    EXPECT_EQ(config.logging, defaults.logging);
    EXPECT_EQ(config.retryWaitTimes, (std::vector<float>{30, 60, 90, 180}));
    EXPECT_TRUE(config.androidAdConfig.rewardedId.empty());
    EXPECT_GE(log.Count("[Orbi]", base::LogLevel::Warning), 1);
  }
  base::LogCapture log;
  const auto missing = OrbiConfiguration::Load(_root / "none.json", nullptr);
  EXPECT_EQ(missing.retryWaitTimes.size(), 4u);
  EXPECT_TRUE(log.Contains("[Orbi] No ad configuration at"));
}

TEST_F(OrbiConfigurationTest, LocalSdkBehaviourComesFromTheAsset) {
  base::LogCapture log;
  // Zero is a valid duration here: it must come through as 0 without a warning.
  const auto config = OrbiConfiguration::Load(
      Write(R"({"localSdk": {"initSeconds": 0, "loadSeconds": 2.5, "videoSeconds": 1, "failLoads": 3,
                            "failAllLoads": true, "showOutcome": "ClosedEarly"}})"),
      nullptr);
  EXPECT_EQ(config.localSdk.initSeconds, 0.0);
  EXPECT_EQ(config.localSdk.loadSeconds, 2.5);
  EXPECT_EQ(config.localSdk.videoSeconds, 1.0);
  EXPECT_EQ(config.localSdk.failLoads, 3);
  EXPECT_TRUE(config.localSdk.failAllLoads);
  EXPECT_EQ(config.localSdk.showOutcome, platform::LocalAdShowOutcome::ClosedEarly);
  EXPECT_EQ(log.Count("[Orbi]"), 0);

  // The capture is still the one from above, with no entries so far, so the three warnings counted
  // below belong to this load, one for each bad field. The 1.5 must be refused as a count and not
  // cut to 1.
  const auto bad = OrbiConfiguration::Load(
      Write(R"({"localSdk": {"loadSeconds": -1, "failLoads": 1.5, "showOutcome": "Sometimes"}})"), nullptr);
  const platform::LocalAdSdkSettings defaults;
  EXPECT_EQ(bad.localSdk.loadSeconds, defaults.loadSeconds);
  EXPECT_EQ(bad.localSdk.failLoads, defaults.failLoads);
  EXPECT_EQ(bad.localSdk.showOutcome, defaults.showOutcome);
  EXPECT_EQ(log.Count("[Orbi] localSdk.", base::LogLevel::Warning), 3);
}

TEST_F(OrbiConfigurationTest, RetryWaitFollowsTheListAndRepeatsItsLastEntry) {
  const OrbiConfiguration config;
  // Retry n takes entry n - 1, held within the list at both ends: 2 gives 60, 50 gives the last
  // entry, 180, and 0 gives the first, 30.
  const std::vector<std::pair<int, float>> cases = {{1, 30}, {2, 60}, {3, 90}, {4, 180}, {5, 180}, {50, 180}, {0, 30}};
  for (const auto& [retry, wait] : cases) EXPECT_EQ(config.RetryWait(retry), wait) << "retry " << retry;
}

TEST_F(OrbiConfigurationTest, TheShippedAssetReads) {
  base::LogCapture log;
  const auto config =
      OrbiConfiguration::Load(fs::path(tessel::build::kAssetsDir) / OrbiConfiguration::kAssetPath, nullptr);
  EXPECT_EQ(log.Count("[Orbi]"), 0);
  EXPECT_TRUE(config.autoInit);
  EXPECT_FALSE(config.retryWaitTimes.empty());
}

TEST_F(OrbiConfigurationTest, AdConfigurationJson) {
  // The id contains quotes, which ToJson has to escape or the result would not be valid JSON.
  AdConfiguration ads{"unit \"1\""};
  EXPECT_EQ(ads.ToJson(), R"({"rewardedId":"unit \"1\""})");
}

}  // namespace
}  // namespace game
