/*
 * Three boot steps that fetch the remote configuration, offer an app update and store the fetched
 * values. They pass nothing to each other directly: the first has the remote-config service
 * activate what it fetched, and the other two read their keys from that service. They therefore
 * have to run in this order, or the later ones work on whatever was active before the fetch.
 */
#include "services/RemoteConfigJobs.h"

#include "base/Locator.h"
#include "base/Log.h"
#include "data/DataSystem.h"
#include "records/RemoteConfigKeys.h"
#include "platform/AppInfo.h"
#include "platform/Preferences.h"
#include "platform/RemoteConfig.h"
#include "platform/Url.h"
#include "services/DeploymentSettings.h"
#include "services/FirebaseInitializer.h"

namespace game {

// --- FRCJob

void FRCJob::Execute() {
  // The service start and the fetch may both end after this job is destroyed, so each callback
  // tests this flag before calling Complete.
  std::weak_ptr<bool> alive = _alive;
  FirebaseInitializer::Init([this, alive] {
    auto* remote = base::Locator<platform::IRemoteConfig>::Instance();
    if (!remote) {
      base::Log::Warning("[Firebase] No remote-config service; the stored configuration stays");
      // The job does not complete by itself after Execute, so leaving without this call would hold
      // up the sequence for good.
      if (alive.lock()) Complete();
      return;
    }
    remote->FetchAndActivate([this, alive] {
      if (alive.lock()) Complete();
    });
  });
}

// --- FRCForceUpdateJob

bool FRCForceUpdateJob::ShouldOffer(const AppUpdateConfig& offer, const std::string& appVersion) {
  // No version means there is no offer, which is normal and not logged; text that does not parse
  // as a version is logged below.
  if (offer.version.empty()) return false;
  const auto latest = AppVersion::Parse(offer.version);
  const auto running = AppVersion::Parse(appVersion);
  if (!latest || !running) {
    base::Log::Exception("[Firebase] version_config: '" + offer.version + "' or the app's '" + appVersion +
                         "' is not a dotted version");
    return false;
  }
  // Only a strictly newer version is offered: an app at 1.4.0 gets no offer for 1.4.0, but one for
  // 1.5.0 goes on to the next check.
  if (!(*running < *latest)) return false;
  auto* prefs = base::Locator<platform::IPreferences>::Instance();
  // The version is part of the key, as in "app_update_show_1.5.0", so a later release is offered
  // afresh. Without a preferences store nothing can be remembered and the offer is due each time.
  return !prefs || prefs->GetInt(kShownKeyPrefix + offer.version, 0) != 1;
}

void FRCForceUpdateJob::Run(const ShowOffer& show) {
  auto* remote = base::Locator<platform::IRemoteConfig>::Instance();
  if (!remote) return;
  const std::string text = remote->GetString(kVersionConfigKey);
  if (text.empty()) return;
  std::optional<AppUpdateConfig> offer;
  // The text comes from the server and may not parse; the error is logged here so that it does not
  // end the boot step with an exception.
  try {
    offer = ParseJsonValue<AppUpdateConfig>(text);
  } catch (const std::exception& e) {
    base::Log::Exception(e, "[Firebase] version_config");
    return;
  }
  if (!offer || !ShouldOffer(*offer, platform::AppInfo::VersionText())) return;

  // Tested before the mark is written, so an offer that nothing could show stays due for a later
  // start.
  if (!show) {
    base::Log::Warning("[Firebase] Nothing shows popups; the update offer is not shown");
    return;
  }
  UpdateOffer popup;
  popup.message = offer->force ? kForceMessage : kOfferMessage;
  popup.confirmText = "Update";
  if (!offer->force) popup.cancelText = "Later";
  std::string url = offer->url;
  // The offer's own address wins. Otherwise the store page from the deployment settings is used,
  // or an empty address when no settings are registered.
  if (url.empty()) {
    const auto* settings = base::Locator<DeploymentSettings>::Instance();
    url = settings ? settings->androidStoreUrl : std::string();
  }
  // Holds its own copy of the address, because the popup is answered after this function has
  // returned.
  popup.onConfirm = [url] { platform::Url::Open(url); };
  show(std::move(popup));
  base::Log::Info("[Firebase] Update offer for {0} (force {1})", offer->version, offer->force);
  if (!offer->force) {
    // Marked now: leaving the app without answering still counts as shown.
    if (auto* prefs = base::Locator<platform::IPreferences>::Instance()) {
      prefs->SetInt(kShownKeyPrefix + offer->version, 1);
      prefs->Flush();
    }
  }
}

// Ends as soon as Run returns; it does not itself wait for the player's answer.
engine::Routine FRCForceUpdateJob::ExecuteCoroutine() {
  Run(_show);
  co_return;
}

// --- FRCParseDataJob

bool FRCParseDataJob::ParseData(const std::string& key, RemoteConfigData& target) {
  auto* remote = base::Locator<platform::IRemoteConfig>::Instance();
  if (!remote) return false;
  std::string error;
  switch (ApplyRemoteKey(key, remote->GetString(key), target, &error)) {
    case RemoteKeyResult::Replaced: return true;
    case RemoteKeyResult::Invalid:
      FirebaseInitializer::RecordException("JsonReadError", key + ": " + error);
      return false;
    // A key without a value, or one that is not known, is passed over quietly; only an invalid
    // value is reported.
    case RemoteKeyResult::Empty:
    case RemoteKeyResult::Unknown: return false;
  }
  return false;
}

void FRCParseDataJob::Execute() {
  auto* data = base::Locator<DataSystem>::Instance();
  if (!data) {
    base::Log::Warning("[Firebase] No records; the remote configuration is not applied");
    return;
  }
  auto& config = data->Get<RemoteConfigData>();
  // In the loop ParseData stands left of the || on purpose: with changed first, the first replaced
  // key would short-circuit the rest and they would not be read.
  bool changed = false;
  // Every key is tried, whatever happened to the ones before.
  for (const std::string& key : StoredRemoteKeys()) changed = ParseData(key, config) || changed;
  // Runs after the loop so that it works on the values just applied.
  config.ingameHeart.ClearDuplication();
  config.ingameHint.ClearDuplication();
  if (changed) config.Save(true);
}

}  // namespace game
