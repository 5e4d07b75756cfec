#pragma once
// The platform side of cloud save on this machine: the libcurl web service (answers handed to the main
// thread through the runner), the games sign-in stand-in configured from the deployment settings, and
// the local crash-report log. Registers them in the locator while it lives (the crash-report log only
// if none is registered); the boot keeps it for the process.
//
//   auto cloud = std::make_unique<game::CloudPlatform>(*prefs, base::Locator<DeploymentSettings>::Instance());
#include <memory>

#include "platform/Preferences.h"
#include "platform/desktop/CurlWeb.h"
#include "platform/desktop/LocalSignIn.h"
#include "services/cloud/CrashReport.h"

namespace game {

struct DeploymentSettings;

class CloudPlatform {
 public:
  CloudPlatform(platform::IPreferences& preferences, const DeploymentSettings* settings);
  ~CloudPlatform();
  CloudPlatform(const CloudPlatform&) = delete;
  CloudPlatform& operator=(const CloudPlatform&) = delete;

  // Unknown status names are logged and replaced by the defaults.
  static platform::LocalSignIn::Config SignInConfig(const DeploymentSettings* settings);

  platform::CurlWeb& Web() { return *_web; }
  platform::LocalSignIn& SignIn() { return *_signIn; }
  LocalCrashReport& CrashReport() { return _crashReport; }

 private:
  std::unique_ptr<platform::CurlWeb> _web;
  std::unique_ptr<platform::LocalSignIn> _signIn;
  LocalCrashReport _crashReport;
};

}  // namespace game
