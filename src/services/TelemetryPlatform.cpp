/*
 * Builds the server-backed telemetry services, publishes them through the locator and withdraws
 * them on destruction. Analytics and crash reports each have a queue with its own file but share
 * one web client and one outage notice, while remote config uses the web client passed in. Both
 * queues carry the same identity, the install id plus a token when the user has one, and
 * RefreshIdentity keeps them in step. Tokens arrive by callback, possibly after this object is
 * gone, so those callbacks test a weak flag first.
 */
#include "services/TelemetryPlatform.h"

#include "base/Locator.h"
#include "base/Log.h"
#include "platform/SignIn.h"
#include "platform/desktop/CrashHandler.h"
#include "services/DeploymentSettings.h"

namespace game {
namespace {

// Resets the entry only while it still points at this instance, so a service registered later by
// someone else stays. Callers name T because the locator is looked up by interface: for this,
// deduction would pick TelemetryPlatform instead of ICrashReport.
template <class T>
void Unregister(T* instance) {
  if (base::Locator<T>::Instance() == instance) base::Locator<T>::Reset();
}

platform::TelemetryQueue::Options QueueOptions(std::string url, std::filesystem::path file,
                                               std::shared_ptr<platform::OutageNotice> outage) {
  platform::TelemetryQueue::Options options;
  options.url = std::move(url);
  options.file = std::move(file);
  // Both queues go to one server: its outage is one line, not one per queue.
  options.outage = std::move(outage);
  options.drainOnStop = std::chrono::milliseconds(1500);
  return options;
}

}  // namespace

TelemetryPlatform::TelemetryPlatform(platform::IWeb& web, const DeploymentSettings* settings,
                                     const std::filesystem::path& dataRoot) {
  const auto folder = dataRoot / "telemetry";
  _installId = platform::LoadOrCreateInstallId(folder / "install_id");
  // Stands in when no settings are given, so the addresses are empty. It has to live as long as
  // the reference s, which may be bound to it.
  const DeploymentSettings none;
  const DeploymentSettings& s = settings ? *settings : none;
  _init = std::make_unique<platform::LocalServiceInit>();
  _remoteConfig = std::make_unique<platform::ServerRemoteConfig>(web, s.remoteConfigUrl, folder / "remote_config.json");
  // Created before the two services below because each is given a raw pointer to it; ownership
  // stays here.
  _queueWeb = std::make_unique<platform::CurlWeb>();
  auto outage = std::make_shared<platform::OutageNotice>();
  _analytics = std::make_unique<platform::ServerAnalytics>(
      _queueWeb.get(), QueueOptions(s.analyticsUrl, folder / "analytics.jsonl", outage));
  _crashReports = std::make_unique<platform::ServerCrashReports>(
      _queueWeb.get(), QueueOptions(s.crashReportsUrl, folder / "crash_reports.jsonl", outage));
  // Crashes of earlier runs join the queue (and its file) before their own file is emptied.
  const auto crashes = folder / platform::kCrashFileName;
  if (const auto reports = platform::ReadCrashReports(crashes); !reports.empty()) {
    for (const auto& report : reports) _crashReports->Queue().Push(report);
    // Written before the crash file is cleared: if the process ends between the two steps, the
    // reports are in both files and may be sent twice, but they are not lost.
    _crashReports->Queue().WriteNow();
    platform::ClearCrashReports(crashes);
    base::Log::Warning("[Crash] {0} crash reports of an earlier run queued", reports.size());
  }
  // Comes before the registrations, so the queues have their install id by the time others can
  // find the services.
  RefreshIdentity();
  base::Locator<platform::IServiceInit>::Set(_init.get());
  base::Locator<platform::IRemoteConfig>::Set(_remoteConfig.get());
  base::Locator<platform::IAnalytics>::Set(_analytics.get());
  base::Locator<platform::ICrashReports>::Set(_crashReports.get());
  base::Locator<ICrashReport>::Set(this);
}

// The body runs before the members are destroyed, so the locator is not left pointing at services
// that no longer exist.
TelemetryPlatform::~TelemetryPlatform() {
  Unregister<platform::IServiceInit>(_init.get());
  Unregister<platform::IRemoteConfig>(_remoteConfig.get());
  Unregister<platform::IAnalytics>(_analytics.get());
  Unregister<platform::ICrashReports>(_crashReports.get());
  Unregister<ICrashReport>(this);
}

void TelemetryPlatform::RefreshIdentity() {
  auto* tokens = base::Locator<platform::IIdentityTokens>::Instance();
  // No user or no token source means an empty token with the install id. This also removes the
  // token of a user who has signed out.
  if (_userId.empty() || !tokens) {
    _analytics->Queue().SetIdentity({}, _installId);
    _crashReports->Queue().SetIdentity({}, _installId);
    return;
  }
  // Both queues are updated in the same callback, so they do not end up with different tokens. An
  // empty token is passed on too and leaves the install id as the identity.
  tokens->FreshIdentityToken(_userId, [alive = std::weak_ptr<bool>(_alive), this](std::string token) {
    if (alive.expired()) return;
    _analytics->Queue().SetIdentity(token, _installId);
    _crashReports->Queue().SetIdentity(token, _installId);
  });
}

void TelemetryPlatform::SetUserId(const std::string& id) {
  // Stored first because RefreshIdentity reads the member, not the argument. An empty id therefore
  // takes the token off both queues.
  _userId = id;
  RefreshIdentity();
  // Without a token the id would be a claim anyone could make, and it is the account's id.
  auto* tokens = base::Locator<platform::IIdentityTokens>::Instance();
  if (!tokens || id.empty()) return;
  // The id is captured by value since the answer may come after the caller's string is gone. It
  // reaches the crash reports only together with a token that is not empty.
  tokens->FreshIdentityToken(id, [alive = std::weak_ptr<bool>(_alive), this, id](std::string token) {
    if (!alive.expired() && !token.empty()) _crashReports->SetUserId(id);
  });
}

// Lines logged through ICrashReport go to the crash-report service, not to analytics.
void TelemetryPlatform::Log(const std::string& line) { _crashReports->Log(line); }

}  // namespace game
