/*
 * Keeps one vibrator for the whole process and supplies a simulated phone when none has been set.
 * Each vibration or haptic call is checked against the connection and platform, then against its
 * own limits, and is recorded whether or not it passed. Connect has to succeed first, or the calls
 * are recorded as not felt.
 */
#include "platform/desktop/LocalVibrator.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "base/Log.h"

namespace platform {
namespace {

// A function-local static is built on first use, so callers do not depend on the order in which
// other statics are initialised.
std::unique_ptr<IVibrator>& Current() {
  static std::unique_ptr<IVibrator> vibrator;
  return vibrator;
}

const char* PlatformText(VibratorPlatform platform) {
  switch (platform) {
    case VibratorPlatform::Android: return "Android";
    case VibratorPlatform::IOS: return "iOS";
    case VibratorPlatform::None: break;
  }
  return "none";
}

}  // namespace

// The default is created on demand, also after SetVibrator was given null. The reference lasts
// only as long as that vibrator stays owned, so do not keep it across a SetVibrator call.
IVibrator& Vibrator() {
  auto& current = Current();
  if (!current) current = std::make_unique<LocalVibrator>();
  return *current;
}

// Ownership of the old vibrator goes to the caller, who can put it back later. The result is null
// if none had been set or created.
std::unique_ptr<IVibrator> SetVibrator(std::unique_ptr<IVibrator> vibrator) {
  auto previous = std::move(Current());
  Current() = std::move(vibrator);
  return previous;
}

LocalVibrator::LocalVibrator(Config config) : _config(std::move(config)) {
  _osDescription = _config.osDescription;
  if (_osDescription.empty()) {
    switch (_config.platform) {
      case VibratorPlatform::Android:
        _osDescription = "Android OS / API-" + std::to_string(_config.apiLevel) + " (local stand-in)";
        break;
      case VibratorPlatform::IOS: _osDescription = "iOS (local stand-in)"; break;
      case VibratorPlatform::None: _osDescription = "Desktop"; break;
    }
  }
}

// Missing effects do not make the connection fail: API level 24 with effects requested still
// returns true, and VibrateOneShot is then refused while Vibrate works. Failed attempts are
// counted too.
bool LocalVibrator::Connect(bool withEffects) {
  ++_connectCount;
  if (_config.platform == VibratorPlatform::None) {
    base::Log::Warning("[Vibrator] No vibrator service on this platform");
    return false;
  }
  _connected = true;
  // The effect class exists from API 26 on; asking for it earlier fails like the lookup would.
  _hasEffects = withEffects && _config.platform == VibratorPlatform::Android && _config.apiLevel >= 26;
  if (withEffects && !_hasEffects) base::Log::Warning("[Vibrator] No one-shot effects on this device");
  base::Log::Info("[Vibrator] Connected ({0}, {1})", PlatformText(_config.platform),
                  _config.hasVibrator ? "with vibrator" : "no vibrator");
  return true;
}

// The connection is checked first, so on platform None, which never connects, the warning is about
// Connect and not about the platform.
bool LocalVibrator::Accepts(const char* what, VibratorPlatform needed) {
  if (!_connected) {
    base::Log::Warning("[Vibrator] {0} before Connect; ignored", what);
    return false;
  }
  if (_config.platform != needed) {
    base::Log::Warning("[Vibrator] {0} does not exist on {1}; ignored", what, PlatformText(_config.platform));
    return false;
  }
  return true;
}

void LocalVibrator::Record(Request::Kind kind, long long milliseconds, int amplitude, bool valid) {
  _requests.push_back({kind, milliseconds, amplitude, valid && _config.hasVibrator});
#ifdef __EMSCRIPTEN__
  // Browsers with a vibrator (Android's) buzz for real; haptic taps become a short pulse.
  if (valid && _config.hasVibrator)
    EM_ASM(
        {
          if (navigator.vibrate) navigator.vibrate($0);
        },
        static_cast<int>(milliseconds > 0 ? milliseconds : 10));
#endif
}

void LocalVibrator::Vibrate(long long milliseconds) {
  bool valid = Accepts("vibrate", VibratorPlatform::Android) && milliseconds > 0;
  if (valid) base::Log::Info("[Vibrator] vibrate {0} ms", milliseconds);
  Record(Request::Kind::Vibrate, milliseconds, 0, valid);
}

// Each check runs only while the call is still valid, so one reason at most is logged. For
// example, 50 ms at 255 or -1 passes, while 50 ms at 256 or 0 ms at -1 is refused.
void LocalVibrator::VibrateOneShot(long long milliseconds, int amplitude) {
  bool valid = Accepts("one-shot effect", VibratorPlatform::Android);
  if (valid && !_hasEffects) {
    base::Log::Warning("[Vibrator] one-shot effect without the effect class; ignored");
    valid = false;
  }
  // The platform refuses amplitudes outside 1..255 other than the default, -1.
  if (valid && (milliseconds <= 0 || (amplitude != -1 && (amplitude < 1 || amplitude > 255)))) {
    base::Log::Warning("[Vibrator] one-shot effect of {0} ms at {1} refused", milliseconds, amplitude);
    valid = false;
  }
  if (valid) base::Log::Info("[Vibrator] one-shot {0} ms, amplitude {1}", milliseconds, amplitude);
  Record(Request::Kind::OneShot, milliseconds, amplitude, valid);
}

// A tap has no length, so it is recorded with 0 ms, which Record turns into a 10 ms pulse in a
// browser.
void LocalVibrator::HapticPop() {
  bool valid = Accepts("haptic pop", VibratorPlatform::IOS);
  if (valid) base::Log::Info("[Vibrator] haptic pop");
  Record(Request::Kind::HapticPop, 0, 0, valid);
}

void LocalVibrator::HapticPeek() {
  bool valid = Accepts("haptic peek", VibratorPlatform::IOS);
  if (valid) base::Log::Info("[Vibrator] haptic peek");
  Record(Request::Kind::HapticPeek, 0, 0, valid);
}

}  // namespace platform
