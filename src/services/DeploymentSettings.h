#pragma once
// Where this build is deployed: service addresses, store pages, contact points and ad keys, read from
// assets/config/settings.json so no deployment value lives in code. Registered in the locator at start.
#include <filesystem>
#include <map>
#include <string>

namespace game {

struct DeploymentSettings {
  std::string cloudSaveBaseUrl;
  std::string iosStoreUrl;
  std::string androidStoreUrl;
  std::string shareLink;
  std::string supportEmail;
  std::string website;
  std::string privacyUrl;
  std::string adSdkKey;
  std::map<std::string, std::string> adUnitIds;

  // A missing or unreadable file, or a value of the wrong type, is logged; what cannot be read stays empty.
  static DeploymentSettings Load(const std::filesystem::path& file);
};

}  // namespace game
