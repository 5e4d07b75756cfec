/*
 * Fills a DeploymentSettings from a JSON file by way of one table that ties each key to a member,
 * and completes server addresses given as bare paths. Load starts from the struct's defaults and
 * lets the table overwrite them. ResolveServerPaths is a separate step that works on values
 * already loaded, so it has to come after Load.
 */
#include "services/DeploymentSettings.h"

#include <algorithm>

#include "data/ConfigFile.h"

namespace game {
namespace {

constexpr const char* kNotText = "[Settings] {0} is not text; left empty";
constexpr const char* kNotBool = "[Settings] {0} is not true or false; default kept";
constexpr const char* kNotNumber = "[Settings] {0} is not a number; default kept";

const ConfigFields<DeploymentSettings>& Fields() {
  using S = DeploymentSettings;
  auto text = [](const char* key, std::string S::*member) { return ConfigValue(key, member, kNotText); };
  // Built once, on the first call. A new setting needs a row here besides its member in the
  // struct; without the row its value in the file is not read.
  static const ConfigFields<S> fields = {
      text("cloudSaveBaseUrl", &S::cloudSaveBaseUrl),
      text("remoteConfigUrl", &S::remoteConfigUrl),
      text("analyticsUrl", &S::analyticsUrl),
      text("crashReportsUrl", &S::crashReportsUrl),
      text("iosStoreUrl", &S::iosStoreUrl),
      text("androidStoreUrl", &S::androidStoreUrl),
      text("shareLink", &S::shareLink),
      text("supportEmail", &S::supportEmail),
      text("website", &S::website),
      text("privacyUrl", &S::privacyUrl),
      text("adSdkKey", &S::adSdkKey),
      text("signInSilentResult", &S::signInSilentResult),
      text("signInInteractiveResult", &S::signInInteractiveResult),
      ConfigValue("signInLocalUser", &S::signInLocalUser, kNotBool),
      ConfigValue("signInDelaySeconds", &S::signInDelaySeconds, kNotNumber),
      text("vibratorPlatform", &S::vibratorPlatform),
      ConfigCustom<S>(
          "vibratorApiLevel",
          [](const Json& v, S& s) {
            // Leaves before assigning, so the default of 34 stays. For numbers the cast drops the
            // fraction and the clamp sets the limits: 33.9 becomes 33, and 1e12 becomes
            // 2147483647.
            if (!v.is_number()) return false;
            // Clamped first: a cast of a number beyond int is undefined.
            s.vibratorApiLevel = static_cast<int>(std::clamp(v.get<double>(), -2147483648.0, 2147483647.0));
            return true;
          },
          kNotNumber),
      ConfigValue("vibratorPresent", &S::vibratorPresent, kNotBool),
      // Units that are not text are left out; the others still count.
      ConfigCustom<S>("adUnitIds",
                      [](const Json& ids, S& s) {
                        // A value that is no object counts as handled and adds no units.
                        if (!ids.is_object()) return true;
                        for (auto it = ids.begin(); it != ids.end(); ++it)
                          if (it->is_string()) s.adUnitIds[it.key()] = it->get<std::string>();
                        return true;
                      }),
  };
  return fields;
}

}  // namespace

DeploymentSettings DeploymentSettings::Load(const std::filesystem::path& file) {
  DeploymentSettings settings;
  if (auto root = ConfigFile::Load(
          file, {"[Settings] no deployment settings at {0}", "[Settings] unreadable deployment settings {0}"}))
    ApplyConfig(*root, Fields(), settings);
  return settings;
}

void DeploymentSettings::ResolveServerPaths(const std::string& origin) {
  if (origin.empty()) return;
  // One trailing slash is dropped so the joint has a single one: an origin ending in "host:80/"
  // and the path "/api/x" give "host:80/api/x".
  const std::string base = origin.back() == '/' ? origin.substr(0, origin.size() - 1) : origin;
  // Only the four server endpoints are completed; store, contact and privacy links stay as read,
  // and an empty address stays empty.
  for (std::string* url : {&cloudSaveBaseUrl, &remoteConfigUrl, &analyticsUrl, &crashReportsUrl}) {
    // "//host/x" is another host, not a path on this one.
    if (url->size() >= 1 && (*url)[0] == '/' && !url->starts_with("//")) *url = base + *url;
  }
}

}  // namespace game
