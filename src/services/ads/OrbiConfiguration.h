#pragma once
// The ad layer's designer-set configuration ("OrbiConfiguration", assets/config/ad_configuration.json)
// with the deployment values (SDK key, ad-unit ids) taken from DeploymentSettings.
//
//   const game::OrbiConfiguration* config = game::OrbiConfiguration::Instance();   // loaded once
#include <filesystem>
#include <string>
#include <vector>

#include "platform/desktop/LocalAdSdk.h"

namespace game {

struct DeploymentSettings;

// The ad-unit ids of one platform.
struct AdConfiguration {
  std::string rewardedId;

  std::string ToJson() const;
};

// Per ad format; the rewarded one lives for the process.
struct AdRuntimeData {
  int numRetry = 0;        // failed loads since the last success
  bool isLoading = false;  // a load is waiting or under way
};

struct OrbiConfiguration {
  static constexpr const char* kResourceName = "OrbiConfiguration";
  static constexpr const char* kAssetPath = "config/ad_configuration.json";

  bool autoInit = true;
  bool logging = false;
  std::vector<float> retryWaitTimes{30.0f, 60.0f, 90.0f, 180.0f};
  std::string sdkKey;
  AdConfiguration androidAdConfig;
  AdConfiguration iOSAdConfig;
  // How the local stand-in SDK behaves (delays, scripted failures); unused by a real SDK.
  platform::LocalAdSdkSettings localSdk;

  // The wait before the retry after `numRetry` failed loads in a row (1 = the first retry).
  float RetryWait(int numRetry) const;

  // Loaded on first use from the assets folder and the registered deployment settings; a missing or
  // bad asset is logged and the defaults are kept.
  static const OrbiConfiguration* Instance();
  // Tests: use this configuration from now on / load again on next use.
  static void SetInstance(OrbiConfiguration config);
  static void ResetInstance();

  // Reads the asset; `settings` (may be null) supplies the key and ids. Never throws.
  static OrbiConfiguration Load(const std::filesystem::path& asset, const DeploymentSettings* settings);
};

}  // namespace game
