#pragma once
// The platform side of cloud save on this machine: the libcurl web service (answers handed to the main
// thread through the runner), the sign-in — a Tessel account on the configured cloud-save server, or
// without a usable server address the offline stand-in configured from the deployment settings — and
// the local crash-report log. Registers them in the locator while it lives (the crash-report log only
// if none is registered); the boot keeps it for the process.
//
//   auto cloud = std::make_unique<game::CloudPlatform>(*prefs, base::Locator<DeploymentSettings>::Instance());
#include <memory>

#include <string>

#include "platform/AccountSignIn.h"
#include "platform/Preferences.h"
#include "platform/desktop/CurlWeb.h"
#include "platform/desktop/LocalSignIn.h"
#include "services/cloud/CrashReport.h"

namespace game {

struct DeploymentSettings;

class CloudPlatform {
 public:
  // installId: sent with sign-ins, so the server can join this install's anonymous reports to the player.
  CloudPlatform(platform::IPreferences& preferences, const DeploymentSettings* settings, std::string installId = {});
  ~CloudPlatform();
  CloudPlatform(const CloudPlatform&) = delete;
  CloudPlatform& operator=(const CloudPlatform&) = delete;

  // Unknown status names are logged and replaced by the defaults.
  static platform::LocalSignIn::Config SignInConfig(const DeploymentSettings* settings);

  platform::CurlWeb& Web() { return *_web; }
  // The stand-in; none when the Tessel account signs in.
  platform::LocalSignIn* SignIn() { return _signIn.get(); }
  // The Tessel account; none without a server.
  platform::AccountSignIn* Account() { return _account.get(); }
  LocalCrashReport& CrashReport() { return _crashReport; }

 private:
  std::unique_ptr<platform::CurlWeb> _web;
  std::unique_ptr<platform::LocalSignIn> _signIn;
  std::unique_ptr<platform::AccountSignIn> _account;
  LocalCrashReport _crashReport;
};

}  // namespace game
