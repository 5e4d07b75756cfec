#pragma once
// A stand-in for the phone's ad mediation SDK: no network, videos are "played" by waiting. Start-up,
// loads and shows complete later through the scheduler it is given (the frame loop in the game), so
// callers see the same asynchronous order as on a phone. Tests script failures and outcomes through
// Options(). Logs what it is asked with the "[Orbi]" tag; the SDK key is never written out.
//
//   platform::LocalAdSdk sdk(schedule);          // schedule(seconds, task) runs task later
//   sdk.Options().failLoads = 2;                 // the next two loads fail with "no fill"
//   sdk.Options().showOutcome = platform::LocalAdSdk::ShowOutcome::ClosedEarly;
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/AdSdk.h"

namespace platform {

enum class LocalAdShowOutcome {
  Rewarded,       // displayed, watched to the end, reward, hidden
  ClosedEarly,    // displayed, closed before the reward, hidden
  DisplayFailed,  // display failed, hidden
};

struct LocalAdSdkSettings {
  double initSeconds = 0.5;
  double loadSeconds = 1.0;
  double videoSeconds = 3.0;
  int failLoads = 0;  // this many of the next loads fail, then loads succeed again
  bool failAllLoads = false;
  LocalAdShowOutcome showOutcome = LocalAdShowOutcome::Rewarded;
  bool clickDuringShow = false;
  std::string rewardLabel = "Reward";
  int rewardAmount = 1;
};

class LocalAdSdk final : public IAdSdk {
 public:
  using Scheduler = std::function<void(double seconds, std::function<void()> task)>;

  using ShowOutcome = LocalAdShowOutcome;
  using Settings = LocalAdSdkSettings;

  static constexpr int kNoFillCode = 204;
  static constexpr int kNotInitializedCode = -1;
  static constexpr int kNotReadyCode = -23;

  explicit LocalAdSdk(Scheduler scheduler, Settings settings = Settings());
  ~LocalAdSdk() override;

  Settings& Options() { return _settings; }

  // While a video "plays" (between displayed and hidden): lets the game draw something in its place.
  // Started with the video's length; ended with whether it paid its reward.
  std::function<void(double seconds)> onVideoStarted;
  std::function<void(bool rewarded)> onVideoEnded;

  // The player closes the video before its end: no reward, hidden at once. Nothing when none plays
  // or its end has already come.
  void SkipVideo();

  void SetVerboseLogging(bool enabled) override;
  void SetSdkKey(const std::string& key) override;
  void SetInitializedCallback(std::function<void()> callback) override;
  void InitializeSdk() override;
  bool IsInitialized() const override { return _initialized; }

  void SetHasUserConsent(bool consent) override;
  bool HasUserConsent() const override { return _consent; }
  void SetDataProcessingOptions(const std::vector<std::string>& options) override;

  void SetRewardedCallbacks(RewardedAdCallbacks callbacks) override;
  void LoadRewardedAd(const std::string& adUnitId) override;
  bool IsRewardedAdReady(const std::string& adUnitId) const override;
  void ShowRewardedAd(const std::string& adUnitId) override;

  // What it was asked, for tests.
  int InitializeRequests() const { return _initializeRequests; }
  int LoadRequests() const { return _loadRequests; }
  int ShowRequests() const { return _showRequests; }
  bool IsShowing() const { return _showing; }
  bool HasSdkKey() const { return !_sdkKey.empty(); }

 private:
  void Later(double seconds, std::function<void()> task);
  void FinishLoad(const std::string& adUnitId);
  void StartVideo(const std::string& adUnitId);
  void EndVideo(const std::string& adUnitId, bool rewarded);

  Scheduler _scheduler;
  Settings _settings;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  std::function<void()> _onInitialized;
  RewardedAdCallbacks _callbacks;
  std::string _sdkKey;
  std::set<std::string> _loading;
  std::set<std::string> _ready;
  bool _verbose = false;
  bool _initializing = false;
  bool _initialized = false;
  bool _consent = false;
  bool _showing = false;
  std::string _playingUnit;  // the video under way, empty when none
  int _videoToken = 0;       // tells a video's scheduled end from a later video's
  int _initializeRequests = 0;
  int _loadRequests = 0;
  int _showRequests = 0;
};

}  // namespace platform
