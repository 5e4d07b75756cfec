/*
 * Builds the ad layer's settings from two sources: the SDK key and ad-unit ids come from the
 * deployment settings, the rest from a JSON asset read through one table of fields. Each table
 * entry pairs a key with a reader that either accepts the value or returns false and leaves the
 * default alone. Instance loads on first use and keeps the result in one stored object;
 * SetInstance and ResetInstance replace or drop it, so pointers handed out earlier end with it.
 */
#include "services/ads/OrbiConfiguration.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>

#include "BuildInfo.h"
#include "platform/Assets.h"
#include "base/Locator.h"
#include "base/Log.h"
#include "data/ConfigFile.h"
#include "services/DeploymentSettings.h"

namespace game {
namespace {

std::unique_ptr<OrbiConfiguration>& Stored() {
  static std::unique_ptr<OrbiConfiguration> instance;
  return instance;
}

constexpr const char* kNotBool = "[Orbi] {0} is not true or false; kept {1}";
constexpr const char* kNotSeconds = "[Orbi] {0} must be seconds; kept {1}";

// The waits are gathered in a local list, so one bad entry leaves the defaults whole: [10, -1] is
// refused and 30, 60, 90, 180 stay, not a list of just 10.
bool ReadWaits(const Json& list, OrbiConfiguration& config) {
  if (!list.is_array()) return false;
  std::vector<float> waits;
  for (const auto& v : list) {
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0) return false;
    waits.push_back(v.get<float>());
  }
  // An empty list would leave the retry without a wait to pick.
  if (waits.empty()) return false;
  config.retryWaitTimes = std::move(waits);
  return true;
}

bool ReadShowOutcome(const Json& v, OrbiConfiguration& config) {
  const std::string name = v.is_string() ? v.get<std::string>() : std::string();
  auto& out = config.localSdk.showOutcome;
  if (name == "Rewarded")
    out = platform::LocalAdShowOutcome::Rewarded;
  else if (name == "ClosedEarly")
    out = platform::LocalAdShowOutcome::ClosedEarly;
  else if (name == "DisplayFailed")
    out = platform::LocalAdShowOutcome::DisplayFailed;
  else
    return false;
  return true;
}

// Makes the table entry for one member of localSdk. The same member pointer serves the reader and
// the log text, so the value reported as kept is the one in force.
template <class M>
ConfigField<OrbiConfiguration> LocalSdkField(const char* key, M platform::LocalAdSdkSettings::*member,
                                             std::function<bool(const Json&, M&)> read, const char* warning) {
  return {std::string("localSdk.") + key,
          [member, read](const Json& v, OrbiConfiguration& c) { return read(v, c.localSdk.*member); }, warning,
          [member](const OrbiConfiguration& c) { return base::ToLogString(c.localSdk.*member); }};
}

bool ReadSeconds(const Json& v, double& out) {
  if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0) return false;
  out = v.get<double>();
  return true;
}

const ConfigFields<OrbiConfiguration>& Fields() {
  using C = OrbiConfiguration;
  // The plain localSdk entry stores nothing; it only reports a value that is not an object, while
  // the dotted entries read the single settings.
  static const ConfigFields<C> fields = {
      ConfigValue("autoInit", &C::autoInit, kNotBool),
      ConfigValue("logging", &C::logging, kNotBool),
      ConfigCustom<C>("retryWaitTimes", ReadWaits, "[Orbi] {0} must be a non-empty list of seconds; kept the defaults"),
      ConfigCustom<C>(
          "localSdk", [](const Json& v, C&) { return v.is_object(); },
          "[Orbi] {0} is not an object; kept the defaults"),
      LocalSdkField<double>("initSeconds", &platform::LocalAdSdkSettings::initSeconds, ReadSeconds, kNotSeconds),
      LocalSdkField<double>("loadSeconds", &platform::LocalAdSdkSettings::loadSeconds, ReadSeconds, kNotSeconds),
      LocalSdkField<double>("videoSeconds", &platform::LocalAdSdkSettings::videoSeconds, ReadSeconds, kNotSeconds),
      LocalSdkField<int>(
          "failLoads", &platform::LocalAdSdkSettings::failLoads,
          [](const Json& v, int& out) {
            // The range is checked as long long before narrowing to int, so 3000000000 is refused;
            // 2.0 is refused too, because the JSON library holds it as a floating-point number.
            if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 2147483647LL) return false;
            out = v.get<int>();
            return true;
          },
          "[Orbi] {0} must be a whole number; kept {1}"),
      LocalSdkField<bool>(
          "failAllLoads", &platform::LocalAdSdkSettings::failAllLoads,
          [](const Json& v, bool& out) {
            if (!v.is_boolean()) return false;
            out = v.get<bool>();
            return true;
          },
          kNotBool),
      ConfigCustom<C>("localSdk.showOutcome", ReadShowOutcome,
                      "[Orbi] {0} must be Rewarded, ClosedEarly or DisplayFailed"),
  };
  return fields;
}

std::string UnitId(const DeploymentSettings& settings, const char* name) {
  auto it = settings.adUnitIds.find(name);
  return it == settings.adUnitIds.end() ? std::string() : it->second;
}

}  // namespace

std::string AdConfiguration::ToJson() const { return nlohmann::json{{"rewardedId", rewardedId}}.dump(); }

float OrbiConfiguration::RetryWait(int numRetry) const {
  // ReadWaits refuses an empty list, but one set in code through SetInstance can still be empty,
  // and last would then be -1.
  if (retryWaitTimes.empty()) return 0.0f;
  const auto last = static_cast<int>(retryWaitTimes.size()) - 1;
  // The count starts at 1 and is clamped at both ends: with the default waits 1 gives 30, 4 gives
  // 180, 9 still gives 180, and 0 gives 30.
  return retryWaitTimes[static_cast<std::size_t>(std::clamp(numRetry - 1, 0, last))];
}

OrbiConfiguration OrbiConfiguration::Load(const std::filesystem::path& asset, const DeploymentSettings* settings) {
  OrbiConfiguration config;
  // No table entry touches the key or the ids, so the asset can not override them, and they hold
  // even when it is missing or unreadable.
  if (settings) {
    config.sdkKey = settings->adSdkKey;
    config.androidAdConfig.rewardedId = UnitId(*settings, "rewarded");
    config.iOSAdConfig.rewardedId = UnitId(*settings, "rewarded_ios");
  }
  if (auto root = ConfigFile::Load(asset, {"[Orbi] No ad configuration at {0}; using the defaults",
                                           "[Orbi] Unreadable ad configuration {0}; using the defaults"}))
    ApplyConfig(*root, Fields(), config);
  return config;
}

const OrbiConfiguration* OrbiConfiguration::Instance() {
  auto& stored = Stored();
  if (!stored) {
    const DeploymentSettings* settings = base::Locator<DeploymentSettings>::Instance();
    // Lives only for this call, which is enough because Load copies the strings it needs out of
    // the settings.
    DeploymentSettings loaded;
    if (!settings) {
      loaded = DeploymentSettings::Load(platform::AssetsRoot() / "config/settings.json");
      settings = &loaded;
    }
    stored = std::make_unique<OrbiConfiguration>(Load(platform::AssetsRoot() / kAssetPath, settings));
  }
  return stored.get();
}

void OrbiConfiguration::SetInstance(OrbiConfiguration config) {
  Stored() = std::make_unique<OrbiConfiguration>(std::move(config));
}

void OrbiConfiguration::ResetInstance() { Stored().reset(); }

}  // namespace game
