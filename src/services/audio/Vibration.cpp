/*
 * Turns the game's vibration requests into calls on the current platform vibrator, chosen by its
 * platform and API level. Vibrate acts on Android alone and the two haptic calls on iOS alone;
 * elsewhere they return before touching the service. All three run Init first, which skips a
 * vibrator that is already connected, so callers need no set-up order. UseLocalVibrator puts in a
 * vibrator built from the settings, and the next accepted call connects it.
 */
#include "services/audio/Vibration.h"

#include <charconv>

#include "base/Log.h"
#include "platform/Vibrator.h"
#include "platform/desktop/LocalVibrator.h"
#include "services/DeploymentSettings.h"

namespace game {

namespace {
constexpr int kEffectsApiLevel = 26;
constexpr int kDefaultAmplitude = -1;
}  // namespace

bool Vibration::IsMobile() { return platform::Vibrator().Platform() != platform::VibratorPlatform::None; }
bool Vibration::IsAndroid() { return platform::Vibrator().Platform() == platform::VibratorPlatform::Android; }
bool Vibration::IsIOS() { return platform::Vibrator().Platform() == platform::VibratorPlatform::IOS; }

int Vibration::ParseAndroidVersion(std::string_view osDescription) {
  auto at = osDescription.find("API-");
  // The at + 6 test needs two characters after the dash, so a text ending in "API-9" gives 0.
  if (at == std::string_view::npos || at + 6 > osDescription.size()) return 0;
  auto digits = osDescription.substr(at + 4, 2);
  int level = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), level);
  // Both characters must be digits: "API-30" gives 30, while in "API-9 x" parsing stops at the
  // blank and gives 0.
  return error == std::errc() && end == digits.data() + digits.size() ? level : 0;
}

int Vibration::AndroidVersion() {
  if (!IsAndroid()) return 0;
  return ParseAndroidVersion(platform::Vibrator().OsDescription());
}

void Vibration::UseLocalVibrator(const DeploymentSettings& settings) {
  platform::LocalVibrator::Config config;
  config.apiLevel = settings.vibratorApiLevel;
  config.hasVibrator = settings.vibratorPresent;
  if (settings.vibratorPlatform == "iOS") {
    config.platform = platform::VibratorPlatform::IOS;
  } else if (settings.vibratorPlatform == "None") {
    config.platform = platform::VibratorPlatform::None;
  } else if (settings.vibratorPlatform != "Android") {
    // Only a warning: config.platform keeps its default, just as it does for "Android".
    base::Log::Warning("[Vibration] Unknown vibrator platform {0}; Android is used", settings.vibratorPlatform);
  }
  platform::SetVibrator(std::make_unique<platform::LocalVibrator>(config));
}

void Vibration::Init() {
  auto& vibrator = platform::Vibrator();
  // The connection belongs to the vibrator, so a replaced one (tests) is connected afresh.
  if (vibrator.IsConnected() || !IsMobile()) return;
  vibrator.Connect(IsAndroid() && AndroidVersion() >= kEffectsApiLevel);
}

void Vibration::Vibrate(long long milliseconds) {
  if (!IsAndroid()) return;
  Init();  // a call before the boot job ran still reaches the vibrator
  // Level 0, from an OS text without a readable number, also takes this branch.
  if (AndroidVersion() < kEffectsApiLevel) {
    platform::Vibrator().Vibrate(milliseconds);
  } else {
    platform::Vibrator().VibrateOneShot(milliseconds, kDefaultAmplitude);
  }
}

void Vibration::VibratePop() {
  if (!IsIOS()) return;
  Init();
  platform::Vibrator().HapticPop();
}

void Vibration::VibratePeek() {
  if (!IsIOS()) return;
  Init();
  platform::Vibrator().HapticPeek();
}

}  // namespace game
