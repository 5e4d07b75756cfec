/*
 * Signs the device up for push messages once the player has completed enough levels. Execute
 * checks the stored count, then runs Register at once or hands it to the ready hook given at
 * construction.
 */
#include "services/FCMJob.h"

#include "base/Locator.h"
#include "base/Log.h"
#include "data/DataSystem.h"
#include "records/UserInventoryData.h"
#include "platform/Messaging.h"

namespace game {

bool FCMJob::ShouldAskForPermission() {
  auto* data = base::Locator<DataSystem>::Instance();
  if (!data) return false;
  // 39 completed levels answer false, 40 answer true.
  return data->Get<UserInventoryData>().completedLevelIds.size() >= static_cast<std::size_t>(kMinCompletedLevels);
}

void FCMJob::Execute() {
  if (!ShouldAskForPermission()) return;
  if (_whenReady) {
    // Register is static and uses no member, so the hook may run it after this job is gone.
    _whenReady(&FCMJob::Register);
  } else {
    Register();
  }
}

void FCMJob::Register() {
  auto* messaging = base::Locator<platform::IMessaging>::Instance();
  if (!messaging) {
    base::Log::Warning("[FCM] No messaging service on this platform");
    return;
  }
  base::Log::Info("[FCM] Register Token");
  messaging->OnTokenReceived = [](const std::string&) { base::Log::Info("[FCM] Token Received: "); };
  messaging->OnMessageReceived = [](const platform::PushMessage& message) {
    base::Log::Info("[FCM] From: " + message.from);
    base::Log::Info("[FCM] Message ID: " + message.messageId);
  };
  // Comes last, so both handlers are in place before initialisation can deliver anything.
  messaging->SetAutoInitEnabled(true);
}

}  // namespace game
