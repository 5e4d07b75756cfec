/*
 * Drives the rewarded-video service through the desktop ad SDK, with time supplied by stepping the
 * frames of a headless app. Initialize starts the SDK, stored or newly given consent lets a load
 * go out, a finished load makes a video ready, and ShowRewarded uses it up; closing it requests
 * the next. Orbi's state and events are static, so the fixture resets them around each test and
 * then sets the configuration, the timings and the recording listeners again. Tests read the
 * outcome from three places: the recorded events, the SDK's request counters and the captured log.
 */
#include "services/ads/Orbi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Locator.h"
#include "base/Log.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "platform/Preferences.h"
#include "platform/desktop/LocalAdSdk.h"
#include "services/ads/RewardedVideoOverlay.h"
#include "services/ads/MemoryPreferences.h"

namespace game {
namespace {

using platform::LocalAdSdk;

using testing::MemoryPreferences;

// An empty rewardedId gives the case with no ad unit. The key is a distinctive text so that one
// test can search the whole log for it.
OrbiConfiguration TestConfig(std::string rewardedId = "unit-rewarded") {
  OrbiConfiguration config;
  config.sdkKey = "secret-sdk-key";
  config.androidAdConfig.rewardedId = std::move(rewardedId);
  return config;
}

class OrbiTest : public ::testing::Test {
 protected:
  // The reset comes first so that nothing set afterwards is undone. The three times are what the
  // waits in the tests are worked out from: the SDK is up at 0.5 s, a load takes 1 s more, and a
  // full video lasts 3 s.
  void SetUp() override {
    base::Log::SetStderr(false);
    Orbi::ResetForTests();
    OrbiConfiguration::SetInstance(TestConfig());
    base::Locator<platform::IPreferences>::Set(&prefs);
    app.Start();
    Sdk().Options().initSeconds = 0.5;
    Sdk().Options().loadSeconds = 1.0;
    Sdk().Options().videoSeconds = 3.0;
    RecordEvents();
  }
  // The preferences are a member of the fixture, so the locator must let go of them before they
  // are destroyed.
  void TearDown() override {
    Orbi::ResetForTests();
    base::Locator<platform::IPreferences>::Reset();
  }

  // An unchecked cast: it holds only as long as Orbi runs on the local SDK, as it does in these
  // tests.
  static LocalAdSdk& Sdk() { return static_cast<LocalAdSdk&>(Orbi::Sdk()); }

  // Turns each event into a word in one shared list, so order can be checked across different
  // events. It has to be called again after Orbi::ResetForTests, which drops the listeners.
  // Amounts are cut to whole numbers, so 1.0 reads as "1".
  void RecordEvents() {
    Orbi::OnRewardedLoaded.Add([this] { events.push_back("loaded"); });
    Orbi::OnRewardedFailed.Add(Orbi::InfoHandler([this](const std::string&) { events.push_back("failed"); }));
    Orbi::OnRewardedFailedToPlay.Add(
        Orbi::InfoHandler([this](const std::string&) { events.push_back("failedToPlay"); }));
    Orbi::OnRewardedShown.Add([this] { events.push_back("shown"); });
    Orbi::OnRewardedReceivedReward.Add(Orbi::RewardHandler([this](const std::string& label, float amount) {
      events.push_back("reward " + label + " " + std::to_string(static_cast<int>(amount)));
    }));
    Orbi::OnRewardedClicked.Add([this] { events.push_back("clicked"); });
    Orbi::OnRewardedClosed.Add([this] { events.push_back("closed"); });
  }

  // Started, consented and holding a loaded video.
  void StartReady() {
    // Writing the flag straight into the store stands for consent from an earlier run, so
    // AcceptGDPR is not needed.
    prefs.ints[Orbi::kConsentKey] = 1;
    Orbi::Initialize();
    // Start-up and load take 0.5 + 1.0 = 1.5 s, so 2 s leaves some room.
    app.StepSeconds(2.0);
    // A failing ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(Orbi::IsRewardedReady());
    // Drops the "loaded" of the preparation, so tests see just the events of their own show.
    events.clear();
  }

  int Count(const std::string& event) const {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
  }

  base::LogCapture log;
  MemoryPreferences prefs;
  engine::HeadlessApp app{108, 192};  // small: some cases run minutes of frames
  std::vector<std::string> events;
};

TEST_F(OrbiTest, NothingLoadsUntilTheSdkIsUpAndConsentIsGiven) {
  Orbi::Initialize();
  EXPECT_TRUE(log.Contains("[Orbi] Initialize with data: {\"rewardedId\":\"unit-rewarded\"}"));
  EXPECT_FALSE(Orbi::IsInitialized());  // the SDK starts asynchronously
  app.StepSeconds(1.0);
  ASSERT_TRUE(Orbi::IsInitialized());
  // The SDK has been up for half a second here, so it is the absent consent alone that holds the
  // load back.
  EXPECT_EQ(Sdk().LoadRequests(), 0);
  EXPECT_FALSE(Orbi::IsRewardedReady());

  Orbi::AcceptGDPR();
  EXPECT_EQ(log.Count("[Orbi] Accept GDPR"), 1);
  EXPECT_EQ(prefs.flushed[Orbi::kConsentKey], 1);
  EXPECT_TRUE(Sdk().HasUserConsent());
  EXPECT_TRUE(Orbi::RewardedState().isLoading);
  EXPECT_EQ(Sdk().LoadRequests(), 0);  // the request goes out on the next frame
  app.Step();
  EXPECT_EQ(Sdk().LoadRequests(), 1);
  EXPECT_TRUE(log.Contains("[Orbi] Requesting Rewarded Video..."));
  EXPECT_FALSE(Orbi::IsRewardedReady());
  // Just over the 1 s that a load takes.
  app.StepSeconds(1.1);
  EXPECT_TRUE(Orbi::IsRewardedReady());
  EXPECT_EQ(events, std::vector<std::string>{"loaded"});
  EXPECT_FALSE(Orbi::RewardedState().isLoading);

  // A second acceptance changes nothing.
  Orbi::AcceptGDPR();
  app.StepSeconds(2.0);
  EXPECT_EQ(log.Count("[Orbi] Accept GDPR"), 1);
  EXPECT_EQ(Sdk().LoadRequests(), 1);
}

TEST_F(OrbiTest, StoredConsentLoadsAsSoonAsTheSdkIsUp) {
  prefs.ints[Orbi::kConsentKey] = 1;
  Orbi::Initialize();
  // The two steps fall on either side of the 0.5 s start-up: 0.45 s is too early, 0.65 s is past
  // it.
  app.StepSeconds(0.45);
  EXPECT_EQ(Sdk().LoadRequests(), 0);
  app.StepSeconds(0.2);
  EXPECT_EQ(Sdk().LoadRequests(), 1);
  EXPECT_EQ(log.Count("[Orbi] Accept GDPR"), 0);
}

TEST_F(OrbiTest, AcceptanceBeforeTheSdkIsUpLoadsOnceItIs) {
  Orbi::Initialize();
  Orbi::AcceptGDPR();
  app.Step();
  EXPECT_EQ(Sdk().LoadRequests(), 0);
  // The loading flag must stay clear while the SDK is down. A request made during a load is
  // dropped, so a flag set too soon would block the real request once the SDK is up.
  EXPECT_FALSE(Orbi::RewardedState().isLoading);
  app.StepSeconds(2.0);
  EXPECT_EQ(Sdk().LoadRequests(), 1);
  EXPECT_TRUE(Orbi::IsRewardedReady());
}

// The consent panel stores the ad consent itself; when the SDK came up before that, the later
// AcceptGDPR is the only chance to request the first video.
TEST_F(OrbiTest, ConsentStoredAfterStartUpStillLeadsToALoad) {
  Orbi::Initialize();
  app.StepSeconds(1.0);
  // Storing the flag does not request a video by itself.
  Orbi::SetHasGDPRConsent(true);
  Orbi::AcceptGDPR();
  // Consent is already stored, so the acceptance is not logged as a new one, yet the load still
  // goes out.
  EXPECT_EQ(log.Count("[Orbi] Accept GDPR"), 0);
  app.StepSeconds(1.5);
  EXPECT_EQ(Sdk().LoadRequests(), 1);
  EXPECT_TRUE(Orbi::IsRewardedReady());
  // Already holding a video: no further request.
  Orbi::AcceptGDPR();
  app.StepSeconds(1.5);
  EXPECT_EQ(Sdk().LoadRequests(), 1);
}

// Loading the first scene starts the SDK without any call from the test. The explicit Initialize
// calls then come once while the SDK is still starting and once when it is up, and both must be
// ignored.
TEST_F(OrbiTest, AutomaticStartAndBootJobStartTheSdkOnce) {
  engine::SceneManager::Register("OrbiTestScene", [] {});
  engine::SceneManager::LoadImmediate("OrbiTestScene");
  EXPECT_EQ(Sdk().InitializeRequests(), 1);
  engine::SceneManager::LoadImmediate("OrbiTestScene");  // only the first scene starts it
  Orbi::Initialize();
  app.StepSeconds(1.0);
  Orbi::Initialize();
  EXPECT_EQ(Sdk().InitializeRequests(), 1);
  EXPECT_EQ(log.Count("[Orbi] Initialize with data"), 1);
}

TEST_F(OrbiTest, AutomaticStartCanBeSwitchedOff) {
  OrbiConfiguration config = TestConfig();
  config.autoInit = false;
  OrbiConfiguration::SetInstance(config);
  // Calls the automatic start directly instead of loading a scene. With autoInit off it returns
  // before Initialize, so Orbi has not taken up a configuration either.
  Orbi_AutoInitialize::LoadConsoleScene();
  EXPECT_EQ(Sdk().InitializeRequests(), 0);
  EXPECT_EQ(Orbi::Configuration(), nullptr);
}

// Gives the retry and wait part of each logged request. The search at position 0 is a starts-with
// test, and the space after "Request" in the head keeps out the "Requesting Rewarded Video..."
// lines, which are logged when a request really goes out.
std::vector<std::string> RequestLines(const base::LogCapture& log) {
  std::vector<std::string> lines;
  const std::string head = "[Orbi] Request Rewarded Video ";
  for (const auto& e : log.Entries())
    if (e.message.rfind(head, 0) == 0) lines.push_back(e.message.substr(head.size()));
  return lines;
}

TEST_F(OrbiTest, FailedLoadsRetryWithGrowingWaitsAndASuccessResetsThem) {
  Sdk().Options().failLoads = 3;
  prefs.ints[Orbi::kConsentKey] = 1;
  Orbi::Initialize();
  app.StepSeconds(1.6);  // up at 0.5 s, first load fails at about 1.5 s
  EXPECT_EQ(Orbi::RewardedState().numRetry, 1);
  EXPECT_EQ(events, std::vector<std::string>{"failed"});
  EXPECT_EQ(log.Count("[Orbi] Rewarded failed to load - [Reason - No fill]", base::LogLevel::Warning), 1);
  // The first failure at about 1.5 s puts the retry at 31.5 s. This step ends at 31.4 s and the
  // next one at 31.8 s, one on each side of it.
  app.StepSeconds(29.8);
  EXPECT_EQ(Sdk().LoadRequests(), 1);  // still waiting out the 30 s
  app.StepSeconds(0.4);
  EXPECT_EQ(Sdk().LoadRequests(), 2);
  // Covers the rest of the series: the second load fails at 32.5 s and the third starts at 92.5 s,
  // fails at 93.5 s and is followed by the fourth at 183.5 s. That one succeeds at 184.5 s, and
  // the clock stops at 184.8 s.
  app.StepSeconds(60.0 + 90.0 + 3.0);
  EXPECT_EQ(Sdk().LoadRequests(), 4);
  ASSERT_TRUE(Orbi::IsRewardedReady());
  EXPECT_EQ(Orbi::RewardedState().numRetry, 0);

  // After a success the next failure waits the first wait again.
  Sdk().Options().failLoads = 1;
  // Closing the video requests the next load, and that one is set to fail. The log must then show
  // retry 0 followed by a 30 s wait, not the 90 s reached before.
  Sdk().Options().showOutcome = platform::LocalAdShowOutcome::ClosedEarly;
  Orbi::ShowRewarded(nullptr, nullptr);
  app.StepSeconds(5.0);
  EXPECT_EQ(RequestLines(log), (std::vector<std::string>{
                                   "[Num retry - 0] [Wait time - 0s]",
                                   "[Num retry - 1] [Wait time - 30s]",
                                   "[Num retry - 2] [Wait time - 60s]",
                                   "[Num retry - 3] [Wait time - 90s]",
                                   "[Num retry - 0] [Wait time - 0s]",
                                   "[Num retry - 1] [Wait time - 30s]",
                               }));
}

TEST_F(OrbiTest, ALongRunOfFailuresKeepsTheLastWait) {
  OrbiConfiguration config = TestConfig();
  // Two waits for many failures: the first retry waits 1 s, the second 2 s, and later ones stay at
  // 2 s instead of reading past the end of the list. Loads that fail at once fit enough retries
  // into 12 s.
  config.retryWaitTimes = {1.0f, 2.0f};
  OrbiConfiguration::SetInstance(config);
  Sdk().Options().failAllLoads = true;
  Sdk().Options().loadSeconds = 0;
  prefs.ints[Orbi::kConsentKey] = 1;
  Orbi::Initialize();
  app.StepSeconds(12.0);
  const auto lines = RequestLines(log);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[1], "[Num retry - 1] [Wait time - 1s]");
  for (std::size_t i = 2; i < lines.size(); ++i)
    EXPECT_NE(lines[i].find("[Wait time - 2s]"), std::string::npos) << lines[i];
  EXPECT_FALSE(Orbi::IsRewardedReady());
}

TEST_F(OrbiTest, ARequestWhileLoadingIsLoggedButDropped) {
  StartReady();
  Sdk().Options().showOutcome = platform::LocalAdShowOutcome::ClosedEarly;
  Orbi::ShowRewarded(nullptr, nullptr);
  app.StepSeconds(1.6);  // closed, the next video requested
  const int before = Sdk().LoadRequests();
  ASSERT_TRUE(Orbi::RewardedState().isLoading);
  // One delayed and one immediate request, since both kinds must be dropped while a load is
  // running.
  Orbi::LoadRewardedAd(5.0f);
  Orbi::LoadRewardedAd(0.0f);
  // Longer than the 5 s delay, so a request that had been queued instead of dropped would show in
  // the counter.
  app.StepSeconds(7.0);
  EXPECT_EQ(Sdk().LoadRequests(), before);
  EXPECT_EQ(RequestLines(log).size(), 3u + 1u);  // first load, after close, the two dropped ones
}

TEST_F(OrbiTest, WithoutAnAdUnitNothingLoadsAndNothingIsReady) {
  OrbiConfiguration::SetInstance(TestConfig(""));
  Orbi::Initialize();
  Orbi::AcceptGDPR();
  app.StepSeconds(2.0);
  EXPECT_EQ(Sdk().LoadRequests(), 0);
  EXPECT_FALSE(Orbi::IsRewardedReady());
  EXPECT_GE(
      log.Count("[Orbi] Can not load Rewarded ad. Either configuration is null or id is empty", base::LogLevel::Error),
      1);
  // Both callbacks set the same flag: a refused show reports neither a reward nor a failure, so
  // callers have to ask IsRewardedReady first.
  bool called = false;
  Orbi::ShowRewarded([&](const std::string&, float) { called = true; }, [&] { called = true; });
  app.StepSeconds(5.0);
  EXPECT_FALSE(called);
}

// One way a show can end. The events list also holds the entries written by the two callbacks,
// which fixes their place among the events; completed and failed are how often each callback must
// run.
struct ShowCase {
  const char* name;
  platform::LocalAdShowOutcome outcome;
  bool click;
  std::vector<std::string> events;
  int completed;
  int failed;
};

TEST_F(OrbiTest, ShowOutcomesRaiseEventsAndCallbacksInOrder) {
  const std::vector<ShowCase> cases = {
      {"watched",
       platform::LocalAdShowOutcome::Rewarded,
       true,
       {"shown", "clicked", "reward Reward 1", "completed Reward 1", "closed", "loaded"},
       1,
       0},
      {"closed early", platform::LocalAdShowOutcome::ClosedEarly, false, {"shown", "closed", "loaded"}, 0, 0},
      {"display failed",
       platform::LocalAdShowOutcome::DisplayFailed,
       false,
       {"failedToPlay", "failed callback", "closed", "loaded"},
       0,
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh Orbi, so the configuration, listeners and SDK options are all
    // set again before StartReady.
    Orbi::ResetForTests();
    OrbiConfiguration::SetInstance(TestConfig());
    RecordEvents();
    Sdk().Options().showOutcome = c.outcome;
    Sdk().Options().clickDuringShow = c.click;
    StartReady();
    int completed = 0, failed = 0;
    Orbi::ShowRewarded(
        [&](const std::string& label, float amount) {
          ++completed;
          events.push_back("completed " + label + " " + std::to_string(static_cast<int>(amount)));
        },
        [&] {
          ++failed;
          events.push_back("failed callback");
        });
    EXPECT_TRUE(log.Contains("[Orbi] Show Rewarded Video"));
    EXPECT_FALSE(Orbi::IsRewardedReady());  // the shown video is used up
    // Enough for the 3 s video and the 1 s load that follows its close, which is why each expected
    // list ends with "loaded".
    app.StepSeconds(5.0);
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(completed, c.completed);
    EXPECT_EQ(failed, c.failed);
    EXPECT_TRUE(Orbi::IsRewardedReady());  // the next one was requested on close
  }
}

// No consent has been given, so the SDK is up but holds no video. The refusal is logged as an
// error and never reaches the SDK.
TEST_F(OrbiTest, ShowingWhileNothingIsReadyDoesNothing) {
  Orbi::Initialize();
  app.StepSeconds(1.0);
  bool called = false;
  Orbi::ShowRewarded([&](const std::string&, float) { called = true; }, [&] { called = true; });
  EXPECT_EQ(log.Count("[Orbi] Show Rewarded Video: Rewarded Video is not ready!!!", base::LogLevel::Error), 1);
  EXPECT_EQ(Sdk().ShowRequests(), 0);
  // A later video shown with no callbacks must not run the refused ones.
  Orbi::AcceptGDPR();
  app.StepSeconds(2.0);
  Orbi::ShowRewarded(nullptr, nullptr);
  app.StepSeconds(5.0);
  EXPECT_FALSE(called);
  // The later show did give its reward, so the untouched flag proves that the refused callbacks
  // were not kept for it.
  EXPECT_EQ(Count("reward Reward 1"), 1);
}

// A show closed early leaves its callbacks unused. The next show must overwrite them, or the first
// caller would be paid for the second video.
TEST_F(OrbiTest, CallbacksOfAShowClosedEarlyAreReplacedByTheNextShow) {
  StartReady();
  Sdk().Options().showOutcome = platform::LocalAdShowOutcome::ClosedEarly;
  int first = 0, second = 0;
  Orbi::ShowRewarded([&](const std::string&, float) { ++first; }, nullptr);
  app.StepSeconds(4.0);
  ASSERT_TRUE(Orbi::IsRewardedReady());
  Sdk().Options().showOutcome = platform::LocalAdShowOutcome::Rewarded;
  Orbi::ShowRewarded([&](const std::string&, float) { ++second; }, nullptr);
  app.StepSeconds(5.0);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(OrbiTest, FailingListenersAndCallbacksAreLoggedAndTheRestRuns) {
  StartReady();
  // Joins the listener that RecordEvents added for the same event, so one that throws runs next to
  // one that works.
  Orbi::OnRewardedReceivedReward.Add(
      Orbi::RewardHandler([](const std::string&, float) { throw std::runtime_error("listener broke"); }));
  int completed = 0;
  Orbi::ShowRewarded(
      [&](const std::string&, float) {
        // Counts before throwing, so the test can tell a callback that ran and failed from one
        // that was never reached.
        ++completed;
        throw std::runtime_error("callback broke");
      },
      nullptr);
  app.StepSeconds(5.0);
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(log.Contains("listener broke"));
  EXPECT_TRUE(log.Contains("callback broke"));
  // Neither exception may cut the sequence short: the close still arrives, and with it the request
  // for the next video.
  EXPECT_EQ(Count("closed"), 1);
  EXPECT_TRUE(Orbi::IsRewardedReady());
}

TEST_F(OrbiTest, TheStandInCoversTheScreenWhileItsVideoPlays) {
  auto* game = engine::Node::Create("GameScreen");
  game->AddComponent<engine::Canvas>();
  auto* white = engine::Node::Create("img_white", game);
  white->Rect().Stretch();
  white->AddComponent<engine::Image>();
  int taps = 0;
  white->AddComponent<engine::ui::Button>()->onClick.AddListener([&] { ++taps; });
  StartReady();
  // Near a corner, away from the label.
  auto brightness = [&] {
    const engine::Pixel p = app.ReadPixel(5, 5);
    return p.r + p.g + p.b;
  };
  EXPECT_GT(brightness(), 700);
  Orbi::ShowRewarded(nullptr, nullptr);
  app.Step(2);
  ASSERT_NE(engine::SceneManager::FindNode(RewardedVideoOverlay::kNodeName), nullptr);
  EXPECT_LT(brightness(), 150);
  app.Tap({20, 20});
  EXPECT_EQ(taps, 0);  // the game under the video takes no touches
  // Runs past the end of the 3 s video.
  app.StepSeconds(3.5);
  // Watched to the end: the reward card still covers the game until it is closed.
  EXPECT_EQ(Count("closed"), 1);
  app.Tap({20, 20});
  EXPECT_EQ(taps, 0);
  // Removes the card, and the check after it shows that this raises no second "closed". The node
  // is looked up only after another frame.
  RewardedVideoOverlay::Hide();
  app.Step();
  EXPECT_EQ(engine::SceneManager::FindNode(RewardedVideoOverlay::kNodeName), nullptr);
  EXPECT_GT(brightness(), 700);
  EXPECT_EQ(Count("closed"), 1);
  // The same tap that was swallowed twice now reaches the button, so the overlay leaves nothing
  // behind that blocks input.
  app.Tap({20, 20});
  EXPECT_EQ(taps, 1);
}

TEST_F(OrbiTest, ConsentIsAStoredFlag) {
  EXPECT_FALSE(Orbi::HasGDPRConsent());
  Orbi::SetHasGDPRConsent(true);
  EXPECT_EQ(prefs.flushed[Orbi::kConsentKey], 1);
  EXPECT_TRUE(Orbi::HasGDPRConsent());
  prefs.ints[Orbi::kConsentKey] = 2;  // only 1 means consent
  EXPECT_FALSE(Orbi::HasGDPRConsent());
  Orbi::SetHasGDPRConsent(false);
  EXPECT_EQ(prefs.flushed[Orbi::kConsentKey], 0);

  // With no store registered the consent is still remembered for the running session, and a log
  // line tells that it was not saved.
  base::Locator<platform::IPreferences>::Reset();
  Orbi::SetHasGDPRConsent(true);
  EXPECT_TRUE(Orbi::HasGDPRConsent());
  EXPECT_TRUE(log.Contains("[Orbi] No preferences store"));
}

TEST_F(OrbiTest, TheSdkKeyIsPassedButNeverLogged) {
  Orbi::Initialize();
  app.StepSeconds(1.0);
  // The SDK only tells whether it holds a key, so the test can confirm that the key arrived
  // without reading it back.
  EXPECT_TRUE(Sdk().HasSdkKey());
  // Goes through every captured entry of any level, since a key could slip out in an error message
  // as easily as in the start-up line.
  for (const auto& e : log.Entries()) EXPECT_EQ(e.message.find("secret-sdk-key"), std::string::npos) << e.message;
  EXPECT_FALSE(Orbi::ShouldShowIDFAConsent());
}

}  // namespace
}  // namespace game
