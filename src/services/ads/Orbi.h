#pragma once
// The ad layer: rewarded videos over the mediation SDK (platform::IAdSdk). Static, lives for the
// process; everything runs on the main thread.
//
//   game::Orbi::Initialize();  game::Orbi::AcceptGDPR();          // boot (AdJob); safe to repeat
//   if (game::Orbi::IsRewardedReady())
//     game::Orbi::ShowRewarded([](const std::string& label, float amount) { /* grant */ }, nullptr);
//
// Events (static multicast lists; a listener holds the connection Connect returns, and is removed
// when it goes; listeners are guarded):
//   _connections += game::Orbi::OnRewardedShown.Connect(base::Action(this, &Music::Silence));
//   _connections += game::Orbi::OnRewardedClosed.Connect(base::Action(this, &Music::Restore));
//   _connections += game::Orbi::OnRewardedReceivedReward.Connect(
//       game::Orbi::RewardHandler(this, [this](const std::string& label, float amount) { ... }));
//
// Nothing loads before the SDK has finished starting and the player's consent is recorded. Failed
// loads retry for ever after the configuration's retryWaitTimes (seconds, last one repeating). The
// SDK is the local stand-in unless SetSdk gave another; preferences come from
// base::Locator<platform::IPreferences>.
#include <functional>
#include <memory>
#include <string>

#include "base/Delegate.h"
#include "base/DelegateList.h"
#include "platform/AdSdk.h"
#include "services/ads/OrbiConfiguration.h"

namespace game {

class Orbi {
 public:
  using RewardHandler = base::Delegate<void(const std::string& label, float amount)>;
  using InfoHandler = base::Delegate<void(const std::string& info)>;
  using RewardCallback = std::function<void(const std::string& label, float amount)>;
  using FailCallback = std::function<void()>;

  static constexpr const char* kConsentKey = "Ads_GDPRConsent";

  // Raised on the main thread, in the order the SDK reports.
  static inline base::DelegateList<void()> OnRewardedLoaded;
  static inline base::DelegateList<void(const std::string&)> OnRewardedFailed;        // load-failure info
  static inline base::DelegateList<void(const std::string&)> OnRewardedFailedToPlay;  // failure info
  static inline base::DelegateList<void()> OnRewardedShown;
  static inline base::DelegateList<void(const std::string&, float)> OnRewardedReceivedReward;
  static inline base::DelegateList<void()> OnRewardedClicked;
  static inline base::DelegateList<void()> OnRewardedClosed;

  // Starts the SDK once: later calls, and calls after a configuration is in use, do nothing.
  static void Initialize();
  static bool IsInitialized();

  static bool HasGDPRConsent();
  static void SetHasGDPRConsent(bool consent);  // flushes the preferences at once
  static void AcceptGDPR();

  static bool ShouldShowIDFAConsent();
  static void ShowIDFAConsent();

  // Requests a rewarded video after waitTime seconds (0: the next frame). Dropped while one is loading.
  static void LoadRewardedAd(float waitTime);
  // Cheap; may be polled every frame.
  static bool IsRewardedReady();
  // When no video is ready nothing is shown and neither callback ever runs.
  static void ShowRewarded(RewardCallback onCompleted, FailCallback onFailed);

  static const AdRuntimeData& RewardedState() { return _rewarded; }
  static const OrbiConfiguration* Configuration() { return _configuration; }

  // The SDK in use; the local stand-in is made on first use when none was set.
  static platform::IAdSdk& Sdk();
  // Replaces the SDK (tests, other platforms). Call before Initialize.
  static void SetSdk(std::unique_ptr<platform::IAdSdk> sdk);

  // Forgets all state, listeners and the SDK, for tests.
  static void ResetForTests();

 private:
  static void OnSdkInitializedEvent();
  static void RegisterRewardedCallbacks();
  static void RequestRewarded();

  static void HandleLoaded(const std::string& adUnitId);
  static void HandleLoadFailed(const std::string& adUnitId, const platform::AdErrorInfo& error);
  static void HandleDisplayed(const std::string& adUnitId);
  static void HandleDisplayFailed(const std::string& adUnitId, const platform::AdErrorInfo& error);
  static void HandleReceivedReward(const std::string& adUnitId, const platform::AdReward& reward);
  static void HandleClicked(const std::string& adUnitId);
  static void HandleHidden(const std::string& adUnitId);

  static inline const OrbiConfiguration* _configuration = nullptr;
  static inline const AdConfiguration* _adConfiguration = nullptr;
  static inline AdRuntimeData _rewarded{};
  static inline bool _idfaConsentShown = false;
  static inline bool _memoryConsent = false;  // when no preferences store is registered
  static inline RewardCallback _onCompleted;
  static inline FailCallback _onFailed;
  static inline std::unique_ptr<platform::IAdSdk> _sdk;
};

// Started by the engine once the first scene of the application has loaded.
class Orbi_AutoInitialize {  // NOLINT(readability-identifier-naming): the name the ad layer gives it
 public:
  // Initialises the layer when the configuration's autoInit is set.
  static void LoadConsoleScene();
};

}  // namespace game
