// The shipped ad settings make a normal desktop run ready to show rewarded videos.
#include <gtest/gtest.h>

#include <filesystem>

#include "BuildInfo.h"
#include "base/Locator.h"
#include "base/Log.h"
#include "engine/Application.h"
#include "platform/Preferences.h"
#include "services/DeploymentSettings.h"
#include "services/ads/MemoryPreferences.h"
#include "services/ads/Orbi.h"
#include "services/ads/OrbiConfiguration.h"

namespace game {
namespace {

// A headless 540 by 960 run goes through the ad start-up with the configuration that ships, so an
// edit to the asset files alone can make this fail.
TEST(ShippedAdSettings, NameRewardedUnitsAndLoadAVideo) {
  base::Log::SetStderr(false);
  const std::filesystem::path assets = tessel::build::kAssetsDir;
  base::LogCapture log;
  const DeploymentSettings settings = DeploymentSettings::Load(assets / "config/settings.json");
  OrbiConfiguration config = OrbiConfiguration::Load(assets / OrbiConfiguration::kAssetPath, &settings);
  EXPECT_FALSE(config.androidAdConfig.rewardedId.empty());
  EXPECT_FALSE(config.iOSAdConfig.rewardedId.empty());
  // The capture was opened before the configuration was read, so anything logged under this tag
  // during Load is counted.
  EXPECT_EQ(log.Count("[Orbi]"), 0);

  Orbi::ResetForTests();
  OrbiConfiguration::SetInstance(config);
  testing::MemoryPreferences prefs;
  prefs.ints[Orbi::kConsentKey] = 1;
  base::Locator<platform::IPreferences>::Set(&prefs);
  engine::HeadlessApp app(540, 960);
  app.Start();
  Orbi::Initialize();
  // Both waits come from the loaded configuration, so new shipped delays need no change here; the
  // half second is margin beyond their sum.
  app.StepSeconds(config.localSdk.initSeconds + config.localSdk.loadSeconds + 0.5);
  EXPECT_TRUE(Orbi::IsRewardedReady());
  Orbi::ResetForTests();
  // The locator holds a pointer to a local object, so it has to be emptied before the test
  // returns.
  base::Locator<platform::IPreferences>::Reset();
}

}  // namespace
}  // namespace game
