#include "services/DeploymentSettings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/Log.h"

namespace game {
namespace {

void ReadString(const nlohmann::json& root, const char* key, std::string& out) {
  auto it = root.find(key);
  if (it == root.end()) return;
  if (it->is_string()) {
    out = it->get<std::string>();
  } else {
    base::Log::Warning("[Settings] {0} is not text; left empty", key);
  }
}

void ReadBool(const nlohmann::json& root, const char* key, bool& out) {
  auto it = root.find(key);
  if (it == root.end()) return;
  if (it->is_boolean()) {
    out = it->get<bool>();
  } else {
    base::Log::Warning("[Settings] {0} is not true or false; default kept", key);
  }
}

void ReadNumber(const nlohmann::json& root, const char* key, double& out) {
  auto it = root.find(key);
  if (it == root.end()) return;
  if (it->is_number()) {
    out = it->get<double>();
  } else {
    base::Log::Warning("[Settings] {0} is not a number; default kept", key);
  }
}

}  // namespace

DeploymentSettings DeploymentSettings::Load(const std::filesystem::path& file) {
  DeploymentSettings settings;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    base::Log::Warning("[Settings] no deployment settings at {0}", file.string());
    return settings;
  }
  std::stringstream text;
  text << in.rdbuf();
  const nlohmann::json root = nlohmann::json::parse(text.str(), nullptr, false);
  if (!root.is_object()) {
    base::Log::Warning("[Settings] unreadable deployment settings {0}", file.string());
    return settings;
  }
  ReadString(root, "cloudSaveBaseUrl", settings.cloudSaveBaseUrl);
  ReadString(root, "iosStoreUrl", settings.iosStoreUrl);
  ReadString(root, "androidStoreUrl", settings.androidStoreUrl);
  ReadString(root, "shareLink", settings.shareLink);
  ReadString(root, "supportEmail", settings.supportEmail);
  ReadString(root, "website", settings.website);
  ReadString(root, "privacyUrl", settings.privacyUrl);
  ReadString(root, "adSdkKey", settings.adSdkKey);
  ReadString(root, "signInSilentResult", settings.signInSilentResult);
  ReadString(root, "signInInteractiveResult", settings.signInInteractiveResult);
  ReadBool(root, "signInLocalUser", settings.signInLocalUser);
  ReadNumber(root, "signInDelaySeconds", settings.signInDelaySeconds);
  ReadString(root, "vibratorPlatform", settings.vibratorPlatform);
  double apiLevel = settings.vibratorApiLevel;
  ReadNumber(root, "vibratorApiLevel", apiLevel);
  settings.vibratorApiLevel = static_cast<int>(apiLevel);
  ReadBool(root, "vibratorPresent", settings.vibratorPresent);
  if (auto ids = root.find("adUnitIds"); ids != root.end() && ids->is_object()) {
    for (const auto& [name, value] : ids->items()) {
      if (value.is_string()) settings.adUnitIds[name] = value.get<std::string>();
    }
  }
  return settings;
}

}  // namespace game
