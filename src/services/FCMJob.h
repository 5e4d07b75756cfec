#pragma once
// Background boot job: once the player has completed 40 levels the device registers for push messages
// (checked at each start). Tokens and messages are only logged; the token itself never is.
//
//   FCMJob job;          // the messaging service from Locator<platform::IMessaging>
//   job.Start();         // complete at once; registration follows when the services are ready
#include <functional>

#include "core/Job.h"

namespace platform {
class IMessaging;
struct PushMessage;
}  // namespace platform

namespace game {

class FCMJob : public core::Job {
 public:
  static constexpr int kMinCompletedLevels = 40;
  // Runs its argument once the app's cloud services have started; the default runs it at once.
  using WhenServicesReady = std::function<void(std::function<void()> ready)>;

  explicit FCMJob(WhenServicesReady whenReady = {}) : _whenReady(std::move(whenReady)) {}

  std::string Name() const override { return "FCMJob"; }

  // True when the stored inventory holds at least 40 completed level ids.
  static bool ShouldAskForPermission();

 protected:
  void Execute() override;

 private:
  static void Register();

  WhenServicesReady _whenReady;
};

}  // namespace game
