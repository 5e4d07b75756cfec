#pragma once
// The ad mediation SDK, cut down to what rewarded videos need. The game talks to it only through the
// ad layer (game::Orbi). Every callback is delivered on the main thread, inside the frame loop.
//
//   sdk.SetInitializedCallback([] { ... });      // one subscriber; setting it again replaces it
//   sdk.SetSdkKey(key); sdk.InitializeSdk();     // asynchronous; IsInitialized() once it is done
//   sdk.SetRewardedCallbacks(callbacks);
//   sdk.LoadRewardedAd(unitId);                  // later: loaded or loadFailed
//   if (sdk.IsRewardedAdReady(unitId)) sdk.ShowRewardedAd(unitId);
//                                                // displayed, [clicked], [receivedReward], hidden
//                                                // or displayFailed
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct AdErrorInfo {
  int code = 0;
  std::string message;            // the description for the log
  std::string adLoadFailureInfo;  // what the networks said, for listeners
};

struct AdReward {
  std::string label;
  int amount = 0;
};

struct RewardedAdCallbacks {
  std::function<void(const std::string& adUnitId)> loaded;
  std::function<void(const std::string& adUnitId, const AdErrorInfo& error)> loadFailed;
  std::function<void(const std::string& adUnitId)> displayed;
  std::function<void(const std::string& adUnitId, const AdErrorInfo& error)> displayFailed;
  std::function<void(const std::string& adUnitId, const AdReward& reward)> receivedReward;
  std::function<void(const std::string& adUnitId)> clicked;
  std::function<void(const std::string& adUnitId)> hidden;
};

class IAdSdk {
 public:
  virtual ~IAdSdk() = default;

  virtual void SetVerboseLogging(bool enabled) = 0;
  virtual void SetSdkKey(const std::string& key) = 0;
  virtual void SetInitializedCallback(std::function<void()> callback) = 0;
  virtual void InitializeSdk() = 0;
  virtual bool IsInitialized() const = 0;

  virtual void SetHasUserConsent(bool consent) = 0;
  virtual bool HasUserConsent() const = 0;
  // The ad network's data-processing options; may throw when the network rejects them.
  virtual void SetDataProcessingOptions(const std::vector<std::string>& options) = 0;

  virtual void SetRewardedCallbacks(RewardedAdCallbacks callbacks) = 0;
  virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
  virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
  virtual void ShowRewardedAd(const std::string& adUnitId) = 0;
};

}  // namespace platform
