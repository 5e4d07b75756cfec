#pragma once
// The phone's vibrator, as the platform offers it.
//   Android: the "vibrator" system service. Vibrate(ms) is its plain vibrate(duration); from API 26 on
//   VibrateOneShot(ms, amplitude) passes VibrationEffect.createOneShot(ms, amplitude) to vibrate
//   (amplitude -1 is the platform's default strength).
//   iOS: the system's short haptic taps, "pop" (firmer) and "peek" (lighter).
// Connect() looks the service up once (and the effect class when asked); calls before it are ignored.
// A device without a vibrator accepts every call and does nothing.
//
// Desktop and headless builds have no vibrator: LocalVibrator (platform/desktop/LocalVibrator.h)
// stands in for a phone of a configured kind, logs each request and records it for tests:
//   platform::SetVibrator(std::make_unique<platform::LocalVibrator>(config));
//   platform::Vibrator().Vibrate(5);
#include <memory>
#include <string>

namespace platform {

enum class VibratorPlatform { None = 0, Android = 1, IOS = 2 };

class IVibrator {
 public:
  virtual ~IVibrator() = default;

  virtual VibratorPlatform Platform() const = 0;
  // The running OS as the platform describes it, e.g. "Android OS 14 / API-34 (UP1A.231005.007)".
  virtual std::string OsDescription() const = 0;

  // Looks up the vibrator service, and the one-shot effect class when `withEffects`. False when the
  // lookup failed; later calls are then ignored.
  virtual bool Connect(bool withEffects) = 0;
  virtual bool IsConnected() const = 0;

  virtual void Vibrate(long long milliseconds) = 0;
  virtual void VibrateOneShot(long long milliseconds, int amplitude) = 0;
  virtual void HapticPop() = 0;
  virtual void HapticPeek() = 0;
};

// The process's vibrator; a LocalVibrator until one is set.
IVibrator& Vibrator();
// Replaces it (the platform layer at start, tests) and returns the previous one.
std::unique_ptr<IVibrator> SetVibrator(std::unique_ptr<IVibrator> vibrator);

}  // namespace platform
