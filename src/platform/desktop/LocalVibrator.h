#pragma once
// A phone's vibrator for desktop and headless runs: it behaves as the configured phone's would
// (Android of some API level, iOS, or none), logs what it is asked ("[Vibrator] ...") and records it.
//
//   auto local = std::make_unique<platform::LocalVibrator>(platform::LocalVibrator::Config{
//       .platform = platform::VibratorPlatform::Android, .apiLevel = 24});
//   auto* vibrator = local.get();
//   platform::SetVibrator(std::move(local));
//   ... vibrator->Requests() ...
#include <string>
#include <vector>

#include "platform/Vibrator.h"

namespace platform {

class LocalVibrator final : public IVibrator {
 public:
  struct Config {
    VibratorPlatform platform = VibratorPlatform::Android;
    int apiLevel = 34;          // Android only: what the OS description reports
    bool hasVibrator = true;    // false: calls are accepted and nothing is felt
    std::string osDescription;  // empty: made from platform and apiLevel
  };

  struct Request {
    enum class Kind { Vibrate, OneShot, HapticPop, HapticPeek };
    Kind kind = Kind::Vibrate;
    long long milliseconds = 0;
    int amplitude = 0;
    bool felt = false;  // the device has a vibrator and the call was valid
  };

  LocalVibrator() : LocalVibrator(Config{}) {}
  explicit LocalVibrator(Config config);

  VibratorPlatform Platform() const override { return _config.platform; }
  std::string OsDescription() const override { return _osDescription; }
  bool Connect(bool withEffects) override;
  bool IsConnected() const override { return _connected; }
  void Vibrate(long long milliseconds) override;
  void VibrateOneShot(long long milliseconds, int amplitude) override;
  void HapticPop() override;
  void HapticPeek() override;

  // Every call since the start (or the last clear), oldest first, felt or not.
  const std::vector<Request>& Requests() const { return _requests; }
  void ClearRequests() { _requests.clear(); }
  // How many times Connect ran.
  int ConnectCount() const { return _connectCount; }

 private:
  bool Accepts(const char* what, VibratorPlatform needed);
  void Record(Request::Kind kind, long long milliseconds, int amplitude, bool valid);

  Config _config;
  std::string _osDescription;
  bool _connected = false;
  bool _hasEffects = false;
  int _connectCount = 0;
  std::vector<Request> _requests;
};

}  // namespace platform
