/*
 * Drives the rewarded-video overlay in a headless app and checks what the player sees and what the
 * ad layer reports. The first fixture goes the whole way: Orbi asks the local SDK for a video, the
 * overlay appears, and taps or elapsed time lead to the reward, failure and closed callbacks,
 * which the fixture records. The second fixture leaves the SDK out and calls the overlay directly
 * at two screen sizes, so the test itself has to report the video's end. Time moves on through the
 * app's step calls, so a check holds for the frame reached by the steps before it.
 */
#include "services/ads/RewardedVideoOverlay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Locator.h"
#include "base/Log.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Text.h"
#include "platform/Preferences.h"
#include "platform/desktop/LocalAdSdk.h"
#include "services/ads/MemoryPreferences.h"
#include "services/ads/Orbi.h"

namespace game {
namespace {

using platform::LocalAdSdk;

// The ad layer with the local stand-in, as a desktop run has it, holding a loaded 6 s video.
class RewardedVideoOverlayTest : public ::testing::Test {
 protected:
  // The configuration, the preferences with the consent value and the SDK timings are in place
  // before Initialize, which starts the initialisation and first load that the final assertion
  // relies on.
  void SetUp() override {
    base::Log::SetStderr(false);
    Orbi::ResetForTests();
    OrbiConfiguration config;
    config.androidAdConfig.rewardedId = "unit-rewarded";
    OrbiConfiguration::SetInstance(config);
    base::Locator<platform::IPreferences>::Set(&prefs);
    app.Start();
    // Initialising and loading take 0.2 s each, 0.4 s together, which fits well inside the 1.0 s
    // stepped at the end of SetUp. Longer times here need a longer step there.
    Sdk().Options().initSeconds = 0.2;
    Sdk().Options().loadSeconds = 0.2;
    Sdk().Options().videoSeconds = kVideo;
    // The handlers capture the fixture, so TearDown resets Orbi while the fixture's members still
    // exist.
    Orbi::OnRewardedClosed.Add([this] { events.push_back("closed"); });
    Orbi::OnRewardedFailedToPlay.Add(
        Orbi::InfoHandler([this](const std::string&) { events.push_back("failedToPlay"); }));
    prefs.ints[Orbi::kConsentKey] = 1;
    Orbi::Initialize();
    app.StepSeconds(1.0);
    ASSERT_TRUE(Orbi::IsRewardedReady());
  }
  void TearDown() override {
    Orbi::ResetForTests();
    base::Locator<platform::IPreferences>::Reset();
  }

  // The cast is unchecked: it holds as long as Orbi runs on the local SDK. SetUp already calls
  // this before Initialize.
  static LocalAdSdk& Sdk() { return static_cast<LocalAdSdk&>(Orbi::Sdk()); }
  // Gives null both when the overlay is not in the scene and when it has no such child, so it can
  // be called after the overlay has closed.
  static engine::Node* Find(const std::string& path) {
    engine::Node* root = engine::SceneManager::FindNode(RewardedVideoOverlay::kNodeName);
    return root ? root->Find(path) : nullptr;
  }
  // A missing node counts as not visible, and an active button under an inactive parent does too.
  // A false answer therefore does not tell hidden from absent.
  static bool Visible(const std::string& path) {
    engine::Node* node = Find(path);
    return node && node->ActiveInHierarchy();
  }
  // A failed ASSERT leaves this helper but not the calling test, which carries on without the tap.
  void TapNode(const std::string& path) {
    engine::Node* node = Find(path);
    ASSERT_NE(node, nullptr) << path;
    app.Tap(engine::HeadlessApp::ScreenCenterOf(node));
  }
  // The counters add up over repeated calls within one test, so later expectations count the
  // earlier videos too.
  void Show() {
    Orbi::ShowRewarded([this](const std::string&, float) { ++rewards; }, [this] { ++failures; });
    app.Step(2);
  }

  static constexpr double kVideo = 6.0;
  testing::MemoryPreferences prefs;
  engine::HeadlessApp app{540, 960};
  std::vector<std::string> events;
  int rewards = 0;
  int failures = 0;
};

TEST_F(RewardedVideoOverlayTest, CountsDownAndOffersTheSkipButtonOnlyAfterItsDelay) {
  Show();
  ASSERT_TRUE(RewardedVideoOverlay::IsShown());
  // Find's result is used without a null check, so this may be called only while the overlay is
  // up; the assertion above ensures that.
  auto countdown = [] { return Find("video/txt_countdown")->GetComponent<engine::ui::Text>()->GetText(); };
  EXPECT_EQ(countdown(), "6");
  EXPECT_FALSE(Visible("video/btn_skip"));
  // Stops 0.2 s short of the delay; the 0.4 s step further down then ends 0.2 s past it, so the
  // button's appearance is caught between the two checks.
  app.StepSeconds(RewardedVideoOverlay::SkipDelay(kVideo) - 0.2);
  EXPECT_FALSE(Visible("video/btn_skip"));
  EXPECT_EQ(countdown(), "5");
  app.StepSeconds(0.4);
  EXPECT_TRUE(Visible("video/btn_skip"));
  app.StepSeconds(2.0);
  EXPECT_EQ(countdown(), "2");
  // The steps add up to the delay - 0.2 + 0.4 + 2.0, which is 2.2 s past it. The tolerance leaves
  // room for the two frames stepped in Show and for rounding to whole frames.
  EXPECT_NEAR(RewardedVideoOverlay::Current()->Remaining(), kVideo - RewardedVideoOverlay::SkipDelay(kVideo) - 2.2,
              0.1);
}

TEST_F(RewardedVideoOverlayTest, SkippingForfeitsTheRewardAndClosesTheVideo) {
  Show();
  app.StepSeconds(RewardedVideoOverlay::SkipDelay(kVideo) + 0.1);
  TapNode("video/btn_skip");
  app.Step();
  EXPECT_FALSE(RewardedVideoOverlay::IsShown());
  EXPECT_EQ(events, std::vector<std::string>{"closed"});
  // The video's own end, still scheduled, pays nothing later.
  app.StepSeconds(kVideo);
  EXPECT_EQ(rewards, 0);
  EXPECT_EQ(failures, 0);
  // Compared again after the original end time has passed: a second "closed" from the abandoned
  // video would make the list longer.
  EXPECT_EQ(events, std::vector<std::string>{"closed"});
  EXPECT_FALSE(Sdk().IsShowing());
  // The next video loads and plays as usual.
  EXPECT_TRUE(Orbi::IsRewardedReady());
  Show();
  EXPECT_TRUE(RewardedVideoOverlay::IsShown());
}

TEST_F(RewardedVideoOverlayTest, WatchingToTheEndPaysAndShowsTheRewardCardUntilClosed) {
  Show();
  // Just past the end, so the video is over while the card's own time has barely begun.
  app.StepSeconds(kVideo + 0.1);
  // The reward is paid while the card is still up. The same count after the tap shows that closing
  // the card does not pay again.
  EXPECT_EQ(rewards, 1);
  ASSERT_TRUE(RewardedVideoOverlay::IsShown());
  EXPECT_TRUE(RewardedVideoOverlay::Current()->IsEndCardShown());
  EXPECT_TRUE(Visible("end_card/panel/btn_close"));
  EXPECT_FALSE(Visible("video/btn_skip"));
  TapNode("end_card/panel/btn_close");
  app.Step();
  EXPECT_FALSE(RewardedVideoOverlay::IsShown());
  EXPECT_EQ(rewards, 1);

  // Left alone, the card goes by itself so unattended runs go on.
  app.StepSeconds(1.0);
  ASSERT_TRUE(Orbi::IsRewardedReady());
  Show();
  app.StepSeconds(kVideo + 0.1);
  EXPECT_TRUE(RewardedVideoOverlay::IsShown());
  // Together with the 0.1 s already stepped, this ends 0.1 s after the card's time is up.
  app.StepSeconds(RewardedVideoOverlay::kEndCardSeconds);
  EXPECT_FALSE(RewardedVideoOverlay::IsShown());
  // One reward from the card closed by hand and one from the card that timed out.
  EXPECT_EQ(rewards, 2);
}

TEST_F(RewardedVideoOverlayTest, ScriptedOutcomesStillWork) {
  Sdk().Options().showOutcome = LocalAdSdk::ShowOutcome::ClosedEarly;
  Show();
  EXPECT_TRUE(RewardedVideoOverlay::IsShown());
  // Half of the 6 s video is 3 s, so at 3.1 s the scripted early close must already have happened.
  app.StepSeconds(kVideo / 2 + 0.1);
  EXPECT_FALSE(RewardedVideoOverlay::IsShown()) << "closed early: no reward card";
  EXPECT_EQ(rewards, 0);

  app.StepSeconds(1.0);
  ASSERT_TRUE(Orbi::IsRewardedReady());
  Sdk().Options().showOutcome = LocalAdSdk::ShowOutcome::DisplayFailed;
  Show();
  EXPECT_FALSE(RewardedVideoOverlay::IsShown());
  // One in total: the early close before it did not call the failure callback.
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(rewards, 0);

  // Failing loads leave nothing to show.
  app.StepSeconds(1.0);
  Sdk().Options().showOutcome = LocalAdSdk::ShowOutcome::Rewarded;
  Sdk().Options().failAllLoads = true;
  ASSERT_TRUE(Orbi::IsRewardedReady());  // loaded before the failures were scripted
  Show();
  // Covers the 6 s video, the card's full time and 0.2 s to spare, so the follow-up load has had
  // its chance to fail before readiness is checked.
  app.StepSeconds(kVideo + RewardedVideoOverlay::kEndCardSeconds + 0.2);
  EXPECT_EQ(rewards, 1);
  EXPECT_FALSE(Orbi::IsRewardedReady());
}

}  // namespace
}  // namespace game

namespace game {
namespace {

// The overlay on its own at a small and a large phone screen: everything the player needs lies on
// the screen and no label is cut; with TESSEL_SHOTS_DIR set the frames are written there as PNGs.
class RewardedVideoOverlayScreensTest : public ::testing::TestWithParam<std::pair<int, int>> {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    app.Start();
    // A pale, screen-filling backdrop stands in for the game, so the saved frames show the overlay
    // above something.
    auto* game = engine::Node::Create("GameScreen");
    game->AddComponent<engine::Canvas>();
    auto* back = engine::Node::Create("img_game", game);
    back->Rect().Stretch();
    back->AddComponent<engine::Image>()->color = engine::Color{0.93f, 0.95f, 0.98f, 1};
  }
  // The test finishes on the reward card, so the overlay is taken down here while the app, a
  // fixture member, still exists.
  void TearDown() override { RewardedVideoOverlay::Hide(); }

  // Position is judged by the node's centre, not its edges. The truncation check covers the texts
  // found in the node and below it; with no text there it has nothing to fail on.
  void ExpectOnScreenAndUncut(const std::string& path) {
    engine::Node* root = engine::SceneManager::FindNode(RewardedVideoOverlay::kNodeName);
    engine::Node* node = root ? root->Find(path) : nullptr;
    ASSERT_NE(node, nullptr) << path;
    const engine::Vec2 c = engine::HeadlessApp::ScreenCenterOf(node);
    EXPECT_TRUE(c.x > 0 && c.y > 0 && c.x < GetParam().first && c.y < GetParam().second) << path;
    std::vector<engine::ui::Text*> texts;
    node->GetComponentsInChildren<engine::ui::Text>(texts, false);
    for (auto* t : texts) EXPECT_FALSE(t->Layout().truncated) << t->Node()->Path();
  }
  // The frame is stepped whether or not a picture is saved, so the test runs through the same
  // frames either way. The screen width goes into the name, as in video_playing_540.png, which
  // keeps the two sizes from overwriting each other.
  void Shot(const std::string& name) {
    app.Step();
    if (const char* dir = std::getenv("TESSEL_SHOTS_DIR")) {
      std::filesystem::create_directories(dir);
      app.SaveFrame((std::filesystem::path(dir) / (name + "_" + std::to_string(GetParam().first) + ".png")).string());
    }
  }

  engine::HeadlessApp app{GetParam().first, GetParam().second};
};

TEST_P(RewardedVideoOverlayScreensTest, VideoBreakAndRewardCard) {
  int skips = 0;
  // The callback merely counts. With no SDK behind it nothing ends the video after the tap, which
  // is why OnVideoEnded is called by hand below.
  RewardedVideoOverlay::Show(15.0, [&] { ++skips; });
  app.StepSeconds(1.0);
  ExpectOnScreenAndUncut("video/txt_countdown");
  Shot("video_playing");
  // One second has already run, so this lands a full second past the skip delay.
  app.StepSeconds(RewardedVideoOverlay::SkipDelay(15.0));
  ExpectOnScreenAndUncut("video/btn_skip");
  ExpectOnScreenAndUncut("video/txt_reward_in");
  Shot("video_skippable");
  app.Tap(engine::HeadlessApp::ScreenCenterOf(
      engine::SceneManager::FindNode(RewardedVideoOverlay::kNodeName)->Find("video/btn_skip")));
  EXPECT_EQ(skips, 1) << "the skip goes to the SDK, which ends the video";
  RewardedVideoOverlay::OnVideoEnded(true);
  app.StepSeconds(0.4);
  ExpectOnScreenAndUncut("end_card/panel");
  Shot("video_reward");
}

// The suffix, such as 540x960, must be unique and made of characters GoogleTest accepts in test
// names, hence the plain "x" between the numbers.
INSTANTIATE_TEST_SUITE_P(Screens, RewardedVideoOverlayScreensTest,
                         ::testing::Values(std::make_pair(540, 960), std::make_pair(1080, 1920)), [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace game
