#pragma once
// The game's side of the phone's vibrator (platform::Vibrator()): a duration on Android, the system
// taps on iOS; nothing on other platforms.
//
//   Vibration::Init();          // once; VibrationJob does it at boot
//   Vibration::Vibrate(5);      // Android
//   Vibration::VibratePop();    // iOS
#include <string_view>

namespace game {

struct DeploymentSettings;

class Vibration {
 public:
  // Connects to the vibrator service (and the one-shot effects from API 26); again only after the
  // vibrator was replaced.
  static void Init();
  // Android only: a one-shot effect at the default strength from API 26, the plain vibrate before.
  static void Vibrate(long long milliseconds);
  // iOS only.
  static void VibratePop();
  static void VibratePeek();

  // The Android API level (the two digits after "API-" in the OS description); 0 elsewhere or when
  // the text has none.
  static int AndroidVersion();
  static int ParseAndroidVersion(std::string_view osDescription);

  // Desktop and headless builds: the stand-in vibrator acts as the phone the settings describe.
  static void UseLocalVibrator(const DeploymentSettings& settings);

  static bool IsMobile();
  static bool IsAndroid();
  static bool IsIOS();
};

}  // namespace game
