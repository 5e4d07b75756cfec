/*
 * Drives rewarded videos through one SDK object, from start-up to the reward callback. Initialize
 * configures the SDK and hands it OnSdkInitializedEvent, which registers the ad callbacks and,
 * given consent, requests the first video. LoadRewardedAd waits on the ad runner before asking the
 * SDK, and _rewarded.isLoading keeps a second request out until HandleLoaded or HandleLoadFailed
 * clears it. A failed load or a closed video leads to the next request. ShowRewarded parks the
 * caller's callbacks in static fields, where a reward or a display failure picks them up.
 */
#include "services/ads/Orbi.h"

#include <exception>
#include <memory>
#include <utility>

#include "base/Locator.h"
#include "base/Log.h"
#include "core/Runner.h"
#include "engine/Application.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "platform/Preferences.h"
#include "platform/desktop/LocalAdSdk.h"
#include "services/ads/RewardedVideoOverlay.h"

namespace game {
namespace {

// Even a zero wait yields for one frame, so the task does not run inside the call that scheduled
// it.
engine::Routine AfterWait(double seconds, std::function<void()> task) {
  if (seconds > 0) {
    co_await engine::WaitRealSeconds{seconds};
  } else {
    co_await engine::NextFrame{};
  }
  task();
}

// The stand-in's network time passes on the layer's runner, so its callbacks arrive in the frame loop.
void ScheduleOnAdRunner(double seconds, std::function<void()> task) {
  if (!engine::Application::Current()) {
    base::Log::Warning("[Orbi] No frame loop; an SDK callback is dropped");
    return;
  }
  core::AdRunner::StartCoroutine(AfterWait(seconds, std::move(task)));
}

engine::Routine NextFrameThen(base::Action action) {
  co_await engine::NextFrame{};
  if (action) action();
}

platform::IPreferences* Preferences() { return base::Locator<platform::IPreferences>::Instance(); }

// Runs f and logs whatever it throws, so a failing callback does not unwind into the SDK that
// reported the event. The second catch takes exceptions not derived from std::exception.
template <class F>
void Guarded(const char* context, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    base::Log::Exception(e, context);
  } catch (...) {
    base::Log::CurrentException(context);
  }
}

// Code 3 with message "no fill" gives "Code: 3, Message: no fill"; the load-failure info is
// appended only when there is some.
std::string FailureInfo(const platform::AdErrorInfo& error) {
  return "Code: " + std::to_string(error.code) + ", Message: " + error.message +
         (error.adLoadFailureInfo.empty() ? std::string() : ", Info: " + error.adLoadFailureInfo);
}

// One listener per application: the first scene it loads starts the layer.
const bool kAutoInitializeInstalled = [] {
  engine::Application::AddStartupHook([] {
    // Static, so that when the hook runs again in the same process it can remove the listener it
    // added before.
    static engine::SceneManager::ListenerId listener = 0;
    if (listener != 0) engine::SceneManager::RemoveSceneLoadedListener(listener);
    // The listener stays registered after the first scene, so this flag turns later loads away;
    // each run of the hook makes a fresh one.
    auto fired = std::make_shared<bool>(false);
    listener = engine::SceneManager::AddSceneLoadedListener([fired](const std::string&) {
      if (*fired) return;
      *fired = true;
      Orbi_AutoInitialize::LoadConsoleScene();
    });
  });
  return true;
}();

}  // namespace

platform::IAdSdk& Orbi::Sdk() {
  if (!_sdk) {
    const OrbiConfiguration* config = OrbiConfiguration::Instance();
    auto local = std::make_unique<platform::LocalAdSdk>(&ScheduleOnAdRunner,
                                                        config ? config->localSdk : platform::LocalAdSdkSettings());
    local->onVideoStarted = [](double seconds) {
      // Asked at the tap: the SDK in use then is the one playing.
      RewardedVideoOverlay::Show(seconds, [] {
        // The cast gives null when SetSdk has put in another kind of SDK, and the tap then does
        // nothing.
        if (auto* sdk = dynamic_cast<platform::LocalAdSdk*>(_sdk.get())) sdk->SkipVideo();
      });
    };
    local->onVideoEnded = &RewardedVideoOverlay::OnVideoEnded;
    _sdk = std::move(local);
  }
  return *_sdk;
}

void Orbi::SetSdk(std::unique_ptr<platform::IAdSdk> sdk) { _sdk = std::move(sdk); }

void Orbi::Initialize() {
  platform::IAdSdk& sdk = Sdk();
  // A stored configuration means a start is already under way, even while the SDK does not yet
  // report itself initialised.
  if (sdk.IsInitialized() || _configuration) return;
  const OrbiConfiguration* config = OrbiConfiguration::Instance();
  if (!config) {
    base::Log::Error("[Orbi] Configuration is null");
    return;
  }
  // Both pointers borrow from the instance OrbiConfiguration stores, so that instance must not be
  // replaced or reset while they are set.
  _configuration = config;
  _adConfiguration = &config->androidAdConfig;
  base::Log::Info("[Orbi] Initialize with data: {0}", _adConfiguration->ToJson());
  // Set before InitializeSdk, so a start that finishes at once is still heard.
  sdk.SetInitializedCallback(&Orbi::OnSdkInitializedEvent);
  try {
    sdk.SetDataProcessingOptions({});
  } catch (...) {
    // The network may refuse the options; ads work without them.
  }
  sdk.SetVerboseLogging(config->logging);
  sdk.SetSdkKey(config->sdkKey);
  sdk.InitializeSdk();
}

bool Orbi::IsInitialized() { return Sdk().IsInitialized(); }

// The in-memory value counts only when no preferences store is registered; in the store, anything
// but 1 means no consent.
bool Orbi::HasGDPRConsent() {
  if (auto* prefs = Preferences()) return prefs->GetInt(kConsentKey, 0) == 1;
  return _memoryConsent;
}

void Orbi::SetHasGDPRConsent(bool consent) {
  if (auto* prefs = Preferences()) {
    prefs->SetInt(kConsentKey, consent ? 1 : 0);
    prefs->Flush();
    return;
  }
  base::Log::Warning("[Orbi] No preferences store; consent kept for this run only");
  _memoryConsent = consent;
}

void Orbi::AcceptGDPR() {
  platform::IAdSdk& sdk = Sdk();
  if (!HasGDPRConsent()) {
    base::Log::Info("[Orbi] Accept GDPR");
    SetHasGDPRConsent(true);
    sdk.SetHasUserConsent(true);
    // With an ad id configured, this sets isLoading, so the check further down does not request a
    // second time.
    if (sdk.IsInitialized()) LoadRewardedAd(0);
  }
  // Consent stored in an earlier run skips the branch above, yet this run's SDK may not have been
  // told of it.
  if (!sdk.HasUserConsent()) sdk.SetHasUserConsent(true);
  // Consent may have been stored (by the boot's consent panel) after the SDK finished starting; then
  // neither the start-up callback nor the branch above requests the first video.
  if (sdk.IsInitialized() && !_rewarded.isLoading && !IsRewardedReady()) LoadRewardedAd(0);
  if (!_idfaConsentShown) ShowIDFAConsent();
}

// Only iOS has a tracking-consent prompt; no build of ours shows one.
bool Orbi::ShouldShowIDFAConsent() { return false; }

void Orbi::ShowIDFAConsent() { _idfaConsentShown = true; }

void Orbi::OnSdkInitializedEvent() {
  // Comes before the first request, so that its result finds a handler.
  RegisterRewardedCallbacks();
  if (HasGDPRConsent()) LoadRewardedAd(0);
}

void Orbi::RegisterRewardedCallbacks() {
  platform::RewardedAdCallbacks callbacks;
  callbacks.loaded = &Orbi::HandleLoaded;
  callbacks.loadFailed = &Orbi::HandleLoadFailed;
  callbacks.displayed = &Orbi::HandleDisplayed;
  callbacks.displayFailed = &Orbi::HandleDisplayFailed;
  callbacks.receivedReward = &Orbi::HandleReceivedReward;
  callbacks.clicked = &Orbi::HandleClicked;
  callbacks.hidden = &Orbi::HandleHidden;
  Sdk().SetRewardedCallbacks(std::move(callbacks));
}

void Orbi::LoadRewardedAd(float waitTime) {
  base::Log::Info("[Orbi] Request Rewarded Video [Num retry - {0}] [Wait time - {1}s]", _rewarded.numRetry, waitTime);
  if (!_adConfiguration || _adConfiguration->rewardedId.empty()) {
    base::Log::Error("[Orbi] Can not load Rewarded ad. Either configuration is null or id is empty");
    return;
  }
  if (_rewarded.isLoading) return;
  // Covers the wait as well as the request: during a retry wait of 10 seconds, a further call
  // returns above instead of starting a second load.
  _rewarded.isLoading = true;
  if (waitTime > 0) {
    core::AdRunner::RunAction(waitTime, base::Action(&Orbi::RequestRewarded));
  } else {
    core::AdRunner::StartCoroutine(NextFrameThen(base::Action(&Orbi::RequestRewarded)));
  }
}

void Orbi::RequestRewarded() {
  if (!_adConfiguration) return;  // forgotten meanwhile (tests)
  base::Log::Info("[Orbi] Requesting Rewarded Video...");
  Sdk().LoadRewardedAd(_adConfiguration->rewardedId);
}

bool Orbi::IsRewardedReady() {
  // Also the answer before Initialize has stored a configuration, which lets callers poll at any
  // time.
  if (!_adConfiguration || _adConfiguration->rewardedId.empty()) return false;
  platform::IAdSdk& sdk = Sdk();
  return sdk.IsInitialized() && sdk.IsRewardedAdReady(_adConfiguration->rewardedId);
}

void Orbi::ShowRewarded(RewardCallback onCompleted, FailCallback onFailed) {
  if (!IsRewardedReady()) {
    base::Log::Error("[Orbi] Show Rewarded Video: Rewarded Video is not ready!!!");
    return;
  }
  base::Log::Info("[Orbi] Show Rewarded Video");
  // Stored before the SDK is called, since it may report back before returning. They replace what
  // an earlier show left behind, as a video closed without a reward runs neither callback and
  // leaves both in place.
  _onCompleted = std::move(onCompleted);
  _onFailed = std::move(onFailed);
  Sdk().ShowRewardedAd(_adConfiguration->rewardedId);
}

void Orbi::HandleLoaded(const std::string&) {
  base::Log::Info("[Orbi] Rewarded Loaded");
  _rewarded.isLoading = false;
  _rewarded.numRetry = 0;
  OnRewardedLoaded.InvokeForward("[Orbi] OnRewardedLoaded listener failed");
}

void Orbi::HandleLoadFailed(const std::string&, const platform::AdErrorInfo& error) {
  base::Log::Warning("[Orbi] Rewarded failed to load - [Reason - {0}]", error.message);
  // Counted before the wait is picked, so the first failure asks for RetryWait(1), the first entry
  // of the list. HandleLoaded sets the count back to 0.
  _rewarded.numRetry += 1;
  // Must precede LoadRewardedAd, which would otherwise take the failed load for a running one and
  // drop the retry.
  _rewarded.isLoading = false;
  const float wait = _configuration ? _configuration->RetryWait(_rewarded.numRetry) : 0.0f;
  LoadRewardedAd(wait);
  OnRewardedFailed.InvokeForward("[Orbi] OnRewardedFailed listener failed", error.adLoadFailureInfo);
}

void Orbi::HandleDisplayed(const std::string&) {
  base::Log::Warning("[Orbi] Rewarded shown");
  OnRewardedShown.InvokeForward("[Orbi] OnRewardedShown listener failed");
}

void Orbi::HandleReceivedReward(const std::string&, const platform::AdReward& reward) {
  base::Log::Warning("[Orbi] Rewarded receive reward");
  const auto amount = static_cast<float>(reward.amount);
  // Listeners of the event hear of the reward before the callback given to ShowRewarded does.
  OnRewardedReceivedReward.InvokeForward("[Orbi] OnRewardedReceivedReward listener failed", reward.label, amount);
  // Taken out first: the callback may start the next show, whose callbacks must survive.
  RewardCallback completed = std::exchange(_onCompleted, nullptr);
  // A show ends in one callback or the other, so the reward drops the failure callback, and
  // HandleDisplayFailed does the reverse.
  _onFailed = nullptr;
  if (completed) Guarded("[Orbi] Reward callback failed", [&] { completed(reward.label, amount); });
}

void Orbi::HandleDisplayFailed(const std::string&, const platform::AdErrorInfo& error) {
  base::Log::Warning("[Orbi] Rewarded failed to play");
  OnRewardedFailedToPlay.InvokeForward("[Orbi] OnRewardedFailedToPlay listener failed", FailureInfo(error));
  // Emptied before the call, as for the reward, so a show started from inside the callback keeps
  // its own callbacks.
  FailCallback failed = std::exchange(_onFailed, nullptr);
  _onCompleted = nullptr;
  if (failed) Guarded("[Orbi] Failure callback failed", [&] { failed(); });
}

void Orbi::HandleClicked(const std::string&) {
  base::Log::Warning("[Orbi] Rewarded click");
  OnRewardedClicked.InvokeForward("[Orbi] OnRewardedClicked listener failed");
}

void Orbi::HandleHidden(const std::string&) {
  base::Log::Warning("[Orbi] Rewarded closed");
  // Requests the next video before the event goes out, so listeners already find a load under way
  // if an ad id is configured.
  LoadRewardedAd(0);
  OnRewardedClosed.InvokeForward("[Orbi] OnRewardedClosed listener failed");
}

void Orbi::ResetForTests() {
  // A request still waiting on the runner is not cancelled; RequestRewarded finds no ad
  // configuration and returns, unless the layer has been initialised again by then.
  _configuration = nullptr;
  _adConfiguration = nullptr;
  _rewarded = {};
  _idfaConsentShown = false;
  _memoryConsent = false;
  _onCompleted = nullptr;
  _onFailed = nullptr;
  _sdk.reset();
  RewardedVideoOverlay::Hide();
  OnRewardedLoaded.Clear();
  OnRewardedFailed.Clear();
  OnRewardedFailedToPlay.Clear();
  OnRewardedShown.Clear();
  OnRewardedReceivedReward.Clear();
  OnRewardedClicked.Clear();
  OnRewardedClosed.Clear();
  // Comes after the two configuration pointers are cleared, because they point into the instance
  // destroyed here.
  OrbiConfiguration::ResetInstance();
}

void Orbi_AutoInitialize::LoadConsoleScene() {
  const OrbiConfiguration* config = OrbiConfiguration::Instance();
  if (config && config->autoInit) Orbi::Initialize();
}

}  // namespace game
