/*
 * Tests the local ad SDK on a clock moved by hand, so no test waits in real time. The SDK gets its
 * scheduler from ManualClock, each delayed answer becomes a task there, and Advance runs the tasks
 * that are due. The fixture turns the callbacks into one ordered list of strings, which the tests
 * compare whole.
 */
#include "platform/desktop/LocalAdSdk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Log.h"

namespace platform {
namespace {

// A clock the test moves by hand: tasks run when their time has come, in time order.
struct ManualClock {
  struct Task {
    double at;
    // Breaks ties between tasks due at the same moment, so they run in the order they were
    // scheduled.
    int order;
    std::function<void()> fn;
  };
  double now = 0;
  int next = 0;
  std::vector<Task> tasks;

  // The returned function keeps a pointer to this clock, so the clock must outlive its users.
  // Negative delays are treated as zero.
  LocalAdSdk::Scheduler Scheduler() {
    return [this](double seconds, std::function<void()> fn) {
      tasks.push_back({now + std::max(seconds, 0.0), next++, std::move(fn)});
    };
  }
  // Tasks scheduled by a running task also run if they fall within the same span. From 0,
  // Advance(1.0) runs a task at 0.5, and if that schedules one 0.3 later it runs at 0.8.
  void Advance(double seconds) {
    const double end = now + seconds;
    for (;;) {
      auto it = std::min_element(tasks.begin(), tasks.end(), [](const Task& a, const Task& b) {
        return a.at != b.at ? a.at < b.at : a.order < b.order;
      });
      if (it == tasks.end() || it->at > end) break;
      now = it->at;
      // Moved out and erased before the call, because the task may add to the vector and so
      // invalidate the iterator.
      auto fn = std::move(it->fn);
      tasks.erase(it);
      fn();
    }
    now = end;
  }
};

class LocalAdSdkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    sdk = std::make_unique<LocalAdSdk>(clock.Scheduler());
    RewardedAdCallbacks c;
    c.loaded = [this](const std::string& id) { Record("loaded " + id); };
    c.loadFailed = [this](const std::string& id, const AdErrorInfo& e) {
      Record("loadFailed " + id + " " + std::to_string(e.code));
    };
    c.displayed = [this](const std::string& id) { Record("displayed " + id); };
    c.displayFailed = [this](const std::string& id, const AdErrorInfo& e) {
      Record("displayFailed " + id + " " + std::to_string(e.code));
    };
    c.receivedReward = [this](const std::string& id, const AdReward& r) {
      Record("reward " + id + " " + r.label + " " + std::to_string(r.amount));
    };
    c.clicked = [this](const std::string& id) { Record("clicked " + id); };
    c.hidden = [this](const std::string& id) { Record("hidden " + id); };
    sdk->SetRewardedCallbacks(c);
  }

  void Record(std::string e) { events.push_back(std::move(e)); }
  void StartUp() {
    bool called = false;
    sdk->SetInitializedCallback([&] { called = true; });
    sdk->InitializeSdk();
    clock.Advance(sdk->Options().initSeconds);
    ASSERT_TRUE(called);
  }

  base::LogCapture log;
  // Declared before sdk so that it is destroyed after it, as the SDK holds the clock's scheduler.
  ManualClock clock;
  std::unique_ptr<LocalAdSdk> sdk;
  std::vector<std::string> events;
};

TEST_F(LocalAdSdkTest, StartsAndLoadsLaterNeverInsideTheCall) {
  sdk->SetInitializedCallback([this] { Record("initialized"); });
  sdk->InitializeSdk();
  sdk->InitializeSdk();
  EXPECT_FALSE(sdk->IsInitialized());
  clock.Advance(0.49);
  EXPECT_TRUE(events.empty());
  // 0.49 and 0.02 add up to 0.51, which brackets a start-up time of half a second. The two
  // InitializeSdk calls give one answer.
  clock.Advance(0.02);
  EXPECT_TRUE(sdk->IsInitialized());
  EXPECT_EQ(events, std::vector<std::string>{"initialized"});

  sdk->LoadRewardedAd("u");
  sdk->LoadRewardedAd("u");  // already loading: one answer
  EXPECT_FALSE(sdk->IsRewardedAdReady("u"));
  clock.Advance(1.0);
  EXPECT_TRUE(sdk->IsRewardedAdReady("u"));
  EXPECT_FALSE(sdk->IsRewardedAdReady("other"));
  EXPECT_EQ(events, (std::vector<std::string>{"initialized", "loaded u"}));
}

TEST_F(LocalAdSdkTest, ScriptedFailuresThenSuccess) {
  StartUp();
  // Works as a countdown: two loads fail with 204 and the third succeeds. The clock moves on after
  // each request, since a request made during a running load would get no answer of its own.
  sdk->Options().failLoads = 2;
  for (int i = 0; i < 3; ++i) {
    sdk->LoadRewardedAd("u");
    clock.Advance(1.0);
  }
  EXPECT_EQ(events, (std::vector<std::string>{"loadFailed u 204", "loadFailed u 204", "loaded u"}));
}

TEST_F(LocalAdSdkTest, LoadBeforeStartUpFails) {
  sdk->LoadRewardedAd("u");
  clock.Advance(0.1);
  EXPECT_EQ(events, std::vector<std::string>{"loadFailed u -1"});
}

TEST_F(LocalAdSdkTest, ShowsPlayOutAndUseTheVideoUp) {
  struct Case {
    LocalAdShowOutcome outcome;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {LocalAdShowOutcome::Rewarded, {"displayed u", "clicked u", "reward u Hint 2", "hidden u"}},
      {LocalAdShowOutcome::ClosedEarly, {"displayed u", "clicked u", "hidden u"}},
      {LocalAdShowOutcome::DisplayFailed, {"displayFailed u -1", "hidden u"}},
  };
  StartUp();
  sdk->Options().rewardLabel = "Hint";
  sdk->Options().rewardAmount = 2;
  sdk->Options().clickDuringShow = true;
  for (const auto& c : cases) {
    sdk->Options().showOutcome = c.outcome;
    sdk->LoadRewardedAd("u");
    clock.Advance(1.0);
    // Drops the "loaded u" entry so that the comparison covers the show alone.
    events.clear();
    sdk->ShowRewardedAd("u");
    // The video is used up by the call itself, before any callback has run, so each row has to
    // load a new one.
    EXPECT_FALSE(sdk->IsRewardedAdReady("u"));
    EXPECT_TRUE(events.empty());
    // Stops just before the end of the video. Only the rewarded row is sure to be on screen here,
    // as the other outcomes may end sooner.
    clock.Advance(sdk->Options().videoSeconds - 0.01);
    if (c.outcome == LocalAdShowOutcome::Rewarded) {
      EXPECT_TRUE(sdk->IsShowing());
    }
    clock.Advance(0.02);
    EXPECT_EQ(events, c.events);
    EXPECT_FALSE(sdk->IsShowing());
    EXPECT_FALSE(sdk->IsRewardedAdReady("u"));
  }
}

TEST_F(LocalAdSdkTest, ShowWithoutAVideoFailsToDisplay) {
  StartUp();
  sdk->ShowRewardedAd("u");
  clock.Advance(0.1);
  // With nothing loaded only the display failure is reported, whereas the scripted failure above
  // is followed by "hidden".
  EXPECT_EQ(events, std::vector<std::string>{"displayFailed u -23"});
}

TEST_F(LocalAdSdkTest, ADestroyedSdkAnswersNothing) {
  StartUp();
  sdk->LoadRewardedAd("u");
  // The load is still queued in the clock, so its task runs after the SDK is gone and must not
  // reach it or the callbacks.
  sdk.reset();
  clock.Advance(5.0);
  EXPECT_TRUE(events.empty());
}

TEST_F(LocalAdSdkTest, TheKeyIsNotLogged) {
  sdk->SetSdkKey("very-secret");
  EXPECT_TRUE(sdk->HasSdkKey());
  EXPECT_TRUE(log.Contains("[Orbi] SDK: key set"));
  for (const auto& e : log.Entries()) EXPECT_EQ(e.message.find("very-secret"), std::string::npos);
}

}  // namespace
}  // namespace platform
