#pragma once
// The platform side of remote config, analytics and crash reports on this machine: tessel-server's
// endpoints (deployment settings) over the process's web service, queues and caches in the data folder
// ("telemetry/"); what is still queued at exit gets a moment to go out. Registers the kinds in the locator while it
// lives, and game::ICrashReport too, so cloud save's user id and log lines go to the server.
//
// Reports carry the access token of the signed-in player, or the install's anonymous id; the
// account id itself is only ever sent inside a token.
//
//   auto telemetry = std::make_unique<game::TelemetryPlatform>(web, settings, platform::Files::DataRoot());
#include <filesystem>
#include <memory>
#include <string>

#include "platform/Web.h"
#include "platform/desktop/CurlWeb.h"
#include "platform/desktop/LocalServiceInit.h"
#include "platform/desktop/ServerRemoteConfig.h"
#include "platform/desktop/ServerTelemetry.h"
#include "services/cloud/CrashReport.h"

namespace game {

struct DeploymentSettings;

class TelemetryPlatform final : public ICrashReport {
 public:
  TelemetryPlatform(platform::IWeb& web, const DeploymentSettings* settings, const std::filesystem::path& dataRoot);
  ~TelemetryPlatform() override;
  TelemetryPlatform(const TelemetryPlatform&) = delete;
  TelemetryPlatform& operator=(const TelemetryPlatform&) = delete;

  // game::ICrashReport: the signed-in player's id makes reports carry their token from now on.
  void SetUserId(const std::string& id) override;
  void Log(const std::string& line) override;

  // Asks the sign-in for a current token again (tokens expire); it may come a moment later.
  void RefreshIdentity();

  platform::ServerRemoteConfig& RemoteConfig() { return *_remoteConfig; }
  platform::ServerAnalytics& Analytics() { return *_analytics; }
  platform::ServerCrashReports& CrashReports() { return *_crashReports; }
  const std::string& InstallId() const { return _installId; }

 private:
  std::string _installId;
  std::string _userId;
  std::unique_ptr<platform::LocalServiceInit> _init;
  std::unique_ptr<platform::ServerRemoteConfig> _remoteConfig;
  // The queues' own transfers answer on the web worker, so a queue can finish sending at exit while
  // the main thread waits for it.
  std::unique_ptr<platform::CurlWeb> _queueWeb;
  std::unique_ptr<platform::ServerAnalytics> _analytics;
  std::unique_ptr<platform::ServerCrashReports> _crashReports;
  // Tokens asked for may arrive after this is gone.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace game
