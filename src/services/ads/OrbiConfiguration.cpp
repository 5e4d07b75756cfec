#include "services/ads/OrbiConfiguration.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>

#include "BuildInfo.h"
#include "platform/Assets.h"
#include "base/Locator.h"
#include "base/Log.h"
#include "platform/Files.h"
#include "services/DeploymentSettings.h"

namespace game {
namespace {

std::unique_ptr<OrbiConfiguration>& Stored() {
  static std::unique_ptr<OrbiConfiguration> instance;
  return instance;
}

void ReadBool(const nlohmann::json& root, const char* key, bool& out) {
  auto it = root.find(key);
  if (it == root.end()) return;
  if (it->is_boolean()) {
    out = it->get<bool>();
  } else {
    base::Log::Warning("[Orbi] {0} is not true or false; kept {1}", key, out);
  }
}

void ReadWaits(const nlohmann::json& root, std::vector<float>& out) {
  auto it = root.find("retryWaitTimes");
  if (it == root.end()) return;
  std::vector<float> waits;
  bool valid = it->is_array();
  if (valid) {
    for (const auto& v : *it) {
      if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0) {
        valid = false;
        break;
      }
      waits.push_back(v.get<float>());
    }
  }
  // An empty list would leave the retry without a wait to pick.
  if (!valid || waits.empty()) {
    base::Log::Warning("[Orbi] retryWaitTimes must be a non-empty list of seconds; kept the defaults");
    return;
  }
  out = std::move(waits);
}

void ReadSeconds(const nlohmann::json& root, const char* key, double& out) {
  auto it = root.find(key);
  if (it == root.end()) return;
  if (it->is_number() && std::isfinite(it->get<double>()) && it->get<double>() >= 0) {
    out = it->get<double>();
  } else {
    base::Log::Warning("[Orbi] localSdk.{0} must be seconds; kept {1}", key, out);
  }
}

void ReadLocalSdk(const nlohmann::json& root, platform::LocalAdSdkSettings& out) {
  auto it = root.find("localSdk");
  if (it == root.end()) return;
  if (!it->is_object()) {
    base::Log::Warning("[Orbi] localSdk is not an object; kept the defaults");
    return;
  }
  ReadSeconds(*it, "initSeconds", out.initSeconds);
  ReadSeconds(*it, "loadSeconds", out.loadSeconds);
  ReadSeconds(*it, "videoSeconds", out.videoSeconds);
  if (auto f = it->find("failLoads"); f != it->end()) {
    if (f->is_number_integer() && f->get<int>() >= 0) {
      out.failLoads = f->get<int>();
    } else {
      base::Log::Warning("[Orbi] localSdk.failLoads must be a whole number; kept {0}", out.failLoads);
    }
  }
  ReadBool(*it, "failAllLoads", out.failAllLoads);
  if (auto o = it->find("showOutcome"); o != it->end()) {
    const std::string name = o->is_string() ? o->get<std::string>() : std::string();
    if (name == "Rewarded") {
      out.showOutcome = platform::LocalAdShowOutcome::Rewarded;
    } else if (name == "ClosedEarly") {
      out.showOutcome = platform::LocalAdShowOutcome::ClosedEarly;
    } else if (name == "DisplayFailed") {
      out.showOutcome = platform::LocalAdShowOutcome::DisplayFailed;
    } else {
      base::Log::Warning("[Orbi] localSdk.showOutcome must be Rewarded, ClosedEarly or DisplayFailed");
    }
  }
}

std::string UnitId(const DeploymentSettings& settings, const char* name) {
  auto it = settings.adUnitIds.find(name);
  return it == settings.adUnitIds.end() ? std::string() : it->second;
}

}  // namespace

std::string AdConfiguration::ToJson() const { return nlohmann::json{{"rewardedId", rewardedId}}.dump(); }

float OrbiConfiguration::RetryWait(int numRetry) const {
  if (retryWaitTimes.empty()) return 0.0f;
  const auto last = static_cast<int>(retryWaitTimes.size()) - 1;
  return retryWaitTimes[static_cast<std::size_t>(std::clamp(numRetry - 1, 0, last))];
}

OrbiConfiguration OrbiConfiguration::Load(const std::filesystem::path& asset, const DeploymentSettings* settings) {
  OrbiConfiguration config;
  if (settings) {
    config.sdkKey = settings->adSdkKey;
    config.androidAdConfig.rewardedId = UnitId(*settings, "rewarded");
    config.iOSAdConfig.rewardedId = UnitId(*settings, "rewarded_ios");
  }
  try {
    if (!platform::Files::Exists(asset)) {
      base::Log::Warning("[Orbi] No ad configuration at {0}; using the defaults", asset.string());
      return config;
    }
    const auto root = nlohmann::json::parse(platform::Files::ReadText(asset), nullptr, false);
    if (!root.is_object()) {
      base::Log::Warning("[Orbi] Unreadable ad configuration {0}; using the defaults", asset.string());
      return config;
    }
    ReadBool(root, "autoInit", config.autoInit);
    ReadBool(root, "logging", config.logging);
    ReadWaits(root, config.retryWaitTimes);
    ReadLocalSdk(root, config.localSdk);
  } catch (const std::exception& e) {
    base::Log::Exception(e, "[Orbi] Can not read the ad configuration");
  }
  return config;
}

const OrbiConfiguration* OrbiConfiguration::Instance() {
  auto& stored = Stored();
  if (!stored) {
    const DeploymentSettings* settings = base::Locator<DeploymentSettings>::Instance();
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
