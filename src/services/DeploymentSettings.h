#pragma once
// Where this build is deployed: service addresses, store pages, contact points and ad keys, read from
// assets/config/settings.json so no deployment value lives in code. Registered in the locator at start.
#include <filesystem>
#include <map>
#include <string>

namespace game {

struct DeploymentSettings {
  std::string cloudSaveBaseUrl;
  // tessel-server's remote-config document, analytics and crash-report endpoints (full addresses).
  std::string remoteConfigUrl;
  std::string analyticsUrl;
  std::string crashReportsUrl;
  std::string iosStoreUrl;
  std::string androidStoreUrl;
  std::string shareLink;
  std::string supportEmail;
  std::string website;
  std::string privacyUrl;
  std::string adSdkKey;
  std::map<std::string, std::string> adUnitIds;
  // The desktop games sign-in stand-in: status names its silent and interactive sign-ins answer with
  // (an empty silent result: succeed only for a player who signed in before), whether a local games
  // user exists, and the seconds each answer takes.
  std::string signInSilentResult;
  std::string signInInteractiveResult = "Success";
  bool signInLocalUser = true;
  double signInDelaySeconds = 0.5;
  // The desktop vibrator stand-in: the phone it acts as ("Android", "iOS" or "None"), the Android API
  // level it reports, and whether that phone has a vibrator at all.
  std::string vibratorPlatform = "Android";
  int vibratorApiLevel = 34;
  bool vibratorPresent = true;

  // A missing or unreadable file, or a value of the wrong type, is logged; what cannot be read stays empty.
  static DeploymentSettings Load(const std::filesystem::path& file);

  // The browser build names its server by path ("/api/remote_config"), so one build works from any host
  // that proxies /api/; those addresses become absolute on `origin` ("https://host:port"). Nothing
  // changes for an empty origin or for addresses that are absolute already.
  void ResolveServerPaths(const std::string& origin);
};

}  // namespace game
