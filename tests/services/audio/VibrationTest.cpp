/*
 * Checks how vibration calls are turned into what each platform offers, using a local vibrator
 * that records requests and whether they would be felt. Android gets timed vibrations, through a
 * different call from API level 26 on, and iOS gets haptic taps instead. Most tests install a
 * vibrator and go through the static Vibration calls; the last one talks to the local vibrator
 * directly to see what it turns down. The installed vibrator is global, so it is removed after
 * each test.
 */
#include "services/audio/Vibration.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/Log.h"
#include "services/DeploymentSettings.h"
#include "platform/desktop/LocalVibrator.h"

namespace game {
namespace {

using Config = platform::LocalVibrator::Config;
using Kind = platform::LocalVibrator::Request::Kind;
using platform::VibratorPlatform;

class VibrationTest : public ::testing::Test {
 protected:
  void SetUp() override { base::Log::SetStderr(false); }
  void TearDown() override { platform::SetVibrator(nullptr); }

  // Ownership passes to the platform layer, so the returned reference holds only until the next
  // Use or the end of the test.
  platform::LocalVibrator& Use(Config config) {
    auto local = std::make_unique<platform::LocalVibrator>(std::move(config));
    auto& ref = *local;
    platform::SetVibrator(std::move(local));
    return ref;
  }
};

TEST_F(VibrationTest, AndroidVersionIsTheTwoDigitsAfterApi) {
  struct Case {
    const char* text;
    int level;
  };
  // "API-34" gives 34, wherever it stands in the text. Both characters after "API-" have to be
  // digits: "API-2" and "API-x4" give 0, as does a text with no marker at all.
  const Case cases[] = {
      {"Android OS 14 / API-34 (UP1A.231005.007/10754064)", 34},
      {"Android OS 7.0 / API-24 (NRD90M/G930FXXU1DQJ8)", 24},
      {"API-26", 26},
      {"Android OS 5 / API-2", 0},  // one digit left: not a level
      {"Android OS / API-x4 (odd)", 0},
      {"Android OS 14", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Vibration::ParseAndroidVersion(c.text), c.level) << c.text;

  // No apiLevel is set here, so the 27 has to come out of the description text.
  Use({.platform = VibratorPlatform::Android, .osDescription = "Android OS 8.1 / API-27 (OPM1)"});
  EXPECT_EQ(Vibration::AndroidVersion(), 27);
  // Not Android: 0 whatever the text says.
  Use({.platform = VibratorPlatform::IOS, .osDescription = "API-30"});
  EXPECT_EQ(Vibration::AndroidVersion(), 0);
}

TEST_F(VibrationTest, EachPlatformGetsItsOwnCall) {
  struct Case {
    Config config;
    // Read only when vibrates is true; the iOS and None rows carry a filler value.
    Kind vibrateKind;  // what Vibrate(5) became, when anything
    bool vibrates;
    bool taps;
  };
  // Levels 25 and 26 sit on either side of the switch from the plain call to the one-shot effect.
  const Case cases[] = {
      {{.platform = VibratorPlatform::Android, .apiLevel = 24}, Kind::Vibrate, true, false},
      {{.platform = VibratorPlatform::Android, .apiLevel = 25}, Kind::Vibrate, true, false},
      {{.platform = VibratorPlatform::Android, .apiLevel = 26}, Kind::OneShot, true, false},
      {{.platform = VibratorPlatform::Android, .apiLevel = 34}, Kind::OneShot, true, false},
      {{.platform = VibratorPlatform::IOS}, Kind::Vibrate, false, true},
      {{.platform = VibratorPlatform::None}, Kind::Vibrate, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.config.platform) << " API " << c.config.apiLevel);
    base::LogCapture log;
    auto& vibrator = Use(c.config);
    Vibration::Init();
    Vibration::Vibrate(5);
    Vibration::VibratePop();
    Vibration::VibratePeek();
    // A second Init must not connect again, so the count below stays at 1, or 0 where there is no
    // platform to connect to.
    Vibration::Init();
    EXPECT_EQ(vibrator.ConnectCount(), c.config.platform == VibratorPlatform::None ? 0 : 1);
    EXPECT_EQ(log.Count("", base::LogLevel::Warning), 0);  // nothing asked that the platform lacks

    const auto& requests = vibrator.Requests();
    // All three calls are made on every platform, but each answers only its own: Android records 1
    // request, iOS 2 and None 0.
    ASSERT_EQ(requests.size(), (c.vibrates ? 1u : 0u) + (c.taps ? 2u : 0u));
    if (c.vibrates) {
      EXPECT_EQ(requests[0].kind, c.vibrateKind);
      EXPECT_EQ(requests[0].milliseconds, 5);
      if (c.vibrateKind == Kind::OneShot) {
        // On Android an amplitude of -1 asks for the device's default strength.
        EXPECT_EQ(requests[0].amplitude, -1);
      }
      EXPECT_TRUE(requests[0].felt);
    }
    if (c.taps) {
      // The order follows the calls above, pop before peek; the Vibrate(5) between them and Init
      // left no trace on iOS.
      EXPECT_EQ(requests[0].kind, Kind::HapticPop);
      EXPECT_EQ(requests[1].kind, Kind::HapticPeek);
      EXPECT_TRUE(requests[1].felt);
    }
  }
}

TEST_F(VibrationTest, VibrateBeforeInitStillConnectsAndADeviceWithoutVibratorIgnoresIt) {
  auto& vibrator = Use({.platform = VibratorPlatform::Android, .apiLevel = 30, .hasVibrator = false});
  // No Init on purpose: the first vibration has to make the connection itself.
  Vibration::Vibrate(2);
  EXPECT_TRUE(vibrator.IsConnected());
  // The request is still recorded; only its felt flag tells that the device has no vibrator.
  ASSERT_EQ(vibrator.Requests().size(), 1u);
  EXPECT_FALSE(vibrator.Requests()[0].felt);
}

TEST_F(VibrationTest, TheStandInActsAsThePhoneTheSettingsDescribe) {
  struct Case {
    const char* platform;
    int apiLevel;
    bool present;
    Kind kind;
    bool felt;
    int warnings;
  };
  // An unknown platform name falls back to Android with one warning and keeps the given level, so
  // 29 leads to the one-shot call.
  const Case cases[] = {
      {"Android", 24, true, Kind::Vibrate, true, 0},
      {"Android", 31, false, Kind::OneShot, false, 0},
      {"iOS", 0, true, Kind::HapticPop, true, 0},
      {"Windows Phone", 29, true, Kind::OneShot, true, 1},  // unknown: Android
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.platform);
    base::LogCapture log;
    DeploymentSettings settings;
    settings.vibratorPlatform = c.platform;
    settings.vibratorApiLevel = c.apiLevel;
    settings.vibratorPresent = c.present;
    Vibration::UseLocalVibrator(settings);
    // The cast holds because UseLocalVibrator has just installed this type.
    auto& vibrator = static_cast<platform::LocalVibrator&>(platform::Vibrator());
    Vibration::Vibrate(5);
    Vibration::VibratePop();
    // Of the two calls one always falls away: Android ignores the pop and iOS the timed vibration.
    ASSERT_EQ(vibrator.Requests().size(), 1u);
    EXPECT_EQ(vibrator.Requests()[0].kind, c.kind);
    EXPECT_EQ(vibrator.Requests()[0].felt, c.felt);
    EXPECT_EQ(log.Count("", base::LogLevel::Warning), c.warnings);
  }
  // The shipped settings describe a phone that vibrates.
  Vibration::UseLocalVibrator(DeploymentSettings::Load(TESSEL_SOURCE_DIR "/assets/config/settings.json"));
  EXPECT_TRUE(Vibration::IsMobile());
}

// The stand-in refuses what the real service refuses, so a wrong call shows up in tests.
TEST_F(VibrationTest, LocalVibratorRefusesWhatThePlatformLacks) {
  base::LogCapture log;
  // These two are used directly and never installed, so the checks in Vibration that would hold
  // back a wrong call are not in the way.
  platform::LocalVibrator old({.platform = VibratorPlatform::Android, .apiLevel = 24});
  old.Vibrate(5);  // before Connect
  old.Connect(true);
  old.VibrateOneShot(5, -1);  // no effect class before 26
  old.HapticPop();
  platform::LocalVibrator modern({.platform = VibratorPlatform::Android, .apiLevel = 33});
  modern.Connect(true);
  // Level 33 has the one-shot call, so only the amplitude matters here: 0 is refused and 128 goes
  // through.
  modern.VibrateOneShot(5, 0);
  modern.VibrateOneShot(5, 128);
  for (const auto& r : old.Requests()) EXPECT_FALSE(r.felt);
  // A refused one-shot is recorded too, marked as not felt, which is why both calls are in the
  // list.
  ASSERT_EQ(modern.Requests().size(), 2u);
  EXPECT_FALSE(modern.Requests()[0].felt);
  EXPECT_TRUE(modern.Requests()[1].felt);
  EXPECT_EQ(log.Count("[Vibrator]", base::LogLevel::Warning), 5);
}

}  // namespace
}  // namespace game
