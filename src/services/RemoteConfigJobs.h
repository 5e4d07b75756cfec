#pragma once
// The remote-configuration boot sequence: FRCJob fetches, FRCForceUpdateJob offers an app update,
// FRCParseDataJob stores the fetched sub-records in RemoteConfigData. Reads go through
// Locator<platform::IRemoteConfig>; without one nothing changes.
//
//   auto& frc = services.Emplace<core::SequenceJobs>();
//   frc.Add(std::make_unique<FRCJob>(), std::make_unique<FRCForceUpdateJob>(), std::make_unique<FRCParseDataJob>());
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/CoroutineJob.h"
#include "core/Job.h"
#include "records/AppUpdateConfig.h"

namespace game {

class RemoteConfigData;

// Complete when the fetch has ended, worked or not; never, when the services do not start.
class FRCJob : public core::Job {
 public:
  std::string Name() const override { return "FRCJob"; }
  bool CompleteAfterExecution() const override { return false; }

 protected:
  void Execute() override;

 private:
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// The update offer's popup, shown by the layer that owns popups (the boot passes a ConfirmPopup).
struct UpdateOffer {
  std::string message;
  std::string confirmText;
  std::optional<std::string> cancelText;  // none: no cancel button
  std::function<void()> onConfirm;
};

class FRCForceUpdateJob : public core::CoroutineJob {
 public:
  using ShowOffer = std::function<void(UpdateOffer)>;
  static constexpr const char* kShownKeyPrefix = "app_update_show_";
  static constexpr const char* kForceMessage = "A new version is available. Please update it.";
  static constexpr const char* kOfferMessage = "A new version is available. Would you like to update it now?";

  explicit FRCForceUpdateJob(ShowOffer show = {}) : _show(std::move(show)) {}
  std::string Name() const override { return "FRCForceUpdateJob"; }

  // Whether an app at `appVersion` shows this offer now (versions, and the shown-once mark of a
  // non-forced offer). Bad versions are logged and answer false.
  static bool ShouldOffer(const AppUpdateConfig& offer, const std::string& appVersion);
  // Reads "version_config", shows the offer when due and marks it shown.
  static void Run(const ShowOffer& show);

 protected:
  engine::Routine ExecuteCoroutine() override;

 private:
  ShowOffer _show;
};

class FRCParseDataJob : public core::Job {
 public:
  std::string Name() const override { return "FRCParseDataJob"; }

  // One key into one field; true when the field was replaced. A bad value is reported as non-fatal.
  static bool ParseData(const std::string& key, RemoteConfigData& target);

 protected:
  void Execute() override;
};

}  // namespace game
