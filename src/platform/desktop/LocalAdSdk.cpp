/*
 * Plays the part of an ad SDK without a network: requests change a little state at once and are
 * answered through Later, which hands the work to the scheduler. A unit goes from _loading to
 * _ready when its load succeeds, leaves _ready when shown, and is held in _playingUnit until its
 * video ends or is skipped. One video runs at a time, guarded by _showing. InitializeSdk has to
 * finish before loads can succeed.
 */
#include "platform/desktop/LocalAdSdk.h"

#include "base/Log.h"

namespace platform {

LocalAdSdk::LocalAdSdk(Scheduler scheduler, Settings settings)
    : _scheduler(std::move(scheduler)), _settings(std::move(settings)) {}

// Tasks still queued check the token and do nothing once the SDK is gone.
LocalAdSdk::~LocalAdSdk() { *_alive = false; }

// Without a scheduler the task runs before this returns, so callers set their state flags first;
// the other way round InitializeSdk would leave _initializing stuck at true.
void LocalAdSdk::Later(double seconds, std::function<void()> task) {
  std::weak_ptr<bool> alive = _alive;
  auto guarded = [alive, task = std::move(task)] {
    if (auto token = alive.lock(); token && *token) task();
  };
  if (_scheduler) {
    _scheduler(seconds, std::move(guarded));
  } else {
    // Without a frame loop there is no "later"; better late than never.
    guarded();
  }
}

void LocalAdSdk::SetVerboseLogging(bool enabled) {
  _verbose = enabled;
  base::Log::Info("[Orbi] SDK: verbose logging {0}", enabled);
}

void LocalAdSdk::SetSdkKey(const std::string& key) {
  _sdkKey = key;
  base::Log::Info("[Orbi] SDK: key {0}", key.empty() ? "empty" : "set");
}

void LocalAdSdk::SetInitializedCallback(std::function<void()> callback) { _onInitialized = std::move(callback); }

void LocalAdSdk::InitializeSdk() {
  ++_initializeRequests;
  base::Log::Info("[Orbi] SDK: initialize");
  // Repeated calls are counted, but only the first starts anything, so the callback comes once.
  if (_initialized || _initializing) return;
  _initializing = true;
  Later(_settings.initSeconds, [this] {
    _initializing = false;
    _initialized = true;
    base::Log::Info("[Orbi] SDK: initialized");
    if (_onInitialized) _onInitialized();
  });
}

void LocalAdSdk::SetHasUserConsent(bool consent) {
  _consent = consent;
  base::Log::Info("[Orbi] SDK: has user consent {0}", consent);
}

void LocalAdSdk::SetDataProcessingOptions(const std::vector<std::string>& options) {
  base::Log::Info("[Orbi] SDK: data processing options ({0})", options.size());
}

// Tasks look up _callbacks when they run, so a replacement also gets the answers to requests
// already under way.
void LocalAdSdk::SetRewardedCallbacks(RewardedAdCallbacks callbacks) { _callbacks = std::move(callbacks); }

void LocalAdSdk::LoadRewardedAd(const std::string& adUnitId) {
  ++_loadRequests;
  if (_verbose) base::Log::Info("[Orbi] SDK: load rewarded {0}", adUnitId);
  if (!_initialized) {
    Later(0, [this, adUnitId] {
      if (_callbacks.loadFailed)
        _callbacks.loadFailed(adUnitId, {kNotInitializedCode, "SDK not initialized", "LocalAdSdk: not initialized"});
    });
    return;
  }
  if (_ready.contains(adUnitId)) {
    Later(0, [this, adUnitId] {
      if (_callbacks.loaded) _callbacks.loaded(adUnitId);
    });
    return;
  }
  // A second request for a unit still loading adds no task: two calls in a row count as two
  // LoadRequests and end in one answer.
  if (!_loading.insert(adUnitId).second) return;
  Later(_settings.loadSeconds, [this, adUnitId] { FinishLoad(adUnitId); });
}

void LocalAdSdk::FinishLoad(const std::string& adUnitId) {
  _loading.erase(adUnitId);
  const bool fail = _settings.failAllLoads || _settings.failLoads > 0;
  if (fail) {
    // A failLoads of 2 goes to 1, then 0, and the third load succeeds unless failAllLoads is set.
    // Both are read when a load ends, not when it is asked for.
    if (_settings.failLoads > 0) --_settings.failLoads;
    if (_verbose) base::Log::Info("[Orbi] SDK: no fill for {0}", adUnitId);
    if (_callbacks.loadFailed)
      _callbacks.loadFailed(adUnitId, {kNoFillCode, "No fill", "LocalAdSdk: no fill for " + adUnitId});
    return;
  }
  _ready.insert(adUnitId);
  if (_verbose) base::Log::Info("[Orbi] SDK: rewarded {0} ready", adUnitId);
  if (_callbacks.loaded) _callbacks.loaded(adUnitId);
}

bool LocalAdSdk::IsRewardedAdReady(const std::string& adUnitId) const {
  return _initialized && !_showing && _ready.contains(adUnitId);
}

void LocalAdSdk::ShowRewardedAd(const std::string& adUnitId) {
  ++_showRequests;
  base::Log::Info("[Orbi] SDK: show rewarded {0}", adUnitId);
  if (!IsRewardedAdReady(adUnitId)) {
    Later(0, [this, adUnitId] {
      if (_callbacks.displayFailed)
        _callbacks.displayFailed(adUnitId, {kNotReadyCode, "Ad not ready", "LocalAdSdk: no ad ready for " + adUnitId});
    });
    return;
  }
  // A shown ad is used up; the next one must be loaded again.
  _ready.erase(adUnitId);
  // Set now rather than in StartVideo, so a second show before the next frame is refused as not
  // ready.
  _showing = true;
  Later(0, [this, adUnitId] { StartVideo(adUnitId); });
}

void LocalAdSdk::StartVideo(const std::string& adUnitId) {
  if (_settings.showOutcome == ShowOutcome::DisplayFailed) {
    _showing = false;
    if (_callbacks.displayFailed)
      _callbacks.displayFailed(adUnitId, {-1, "Display failed", "LocalAdSdk: could not display " + adUnitId});
    if (_callbacks.hidden) _callbacks.hidden(adUnitId);
    return;
  }
  _playingUnit = adUnitId;
  const int token = ++_videoToken;
  if (onVideoStarted) onVideoStarted(_settings.videoSeconds);
  if (_callbacks.displayed) _callbacks.displayed(adUnitId);
  if (_settings.clickDuringShow && _callbacks.clicked) _callbacks.clicked(adUnitId);
  const bool early = _settings.showOutcome == ShowOutcome::ClosedEarly;
  Later(early ? _settings.videoSeconds / 2 : _settings.videoSeconds, [this, adUnitId, early, token] {
    // Say video 1 of 3 seconds is skipped after 1 and video 2 starts right away: the end scheduled
    // for video 1 comes with token 1 while _videoToken is 2, and must not end or reward video 2.
    if (token != _videoToken || _playingUnit.empty()) return;  // skipped meanwhile
    if (!early) {
      base::Log::Info("[Orbi] SDK: rewarded {0} watched to the end", adUnitId);
      if (_callbacks.receivedReward)
        _callbacks.receivedReward(adUnitId, {_settings.rewardLabel, _settings.rewardAmount});
    } else {
      base::Log::Info("[Orbi] SDK: rewarded {0} closed early", adUnitId);
    }
    EndVideo(adUnitId, !early);
  });
}

void LocalAdSdk::SkipVideo() {
  if (_playingUnit.empty()) return;
  // A copy, because EndVideo clears _playingUnit and still needs the name for the hidden callback.
  const std::string adUnitId = _playingUnit;
  base::Log::Info("[Orbi] SDK: rewarded {0} skipped by the player", adUnitId);
  EndVideo(adUnitId, false);
}

void LocalAdSdk::EndVideo(const std::string& adUnitId, bool rewarded) {
  // The state is cleared before the callbacks, so a handler can already show the next ad.
  _showing = false;
  _playingUnit.clear();
  if (onVideoEnded) onVideoEnded(rewarded);
  if (_callbacks.hidden) _callbacks.hidden(adUnitId);
}

}  // namespace platform
