/*
 * Tests the static runners that let code without a node of its own take part in the frame loop.
 * Actions scheduled for update or late update repeat each frame until unscheduled, while
 * main-thread actions run once, after the late updates, and may be queued from another thread.
 * Coroutines and delayed actions run on the runner's persistent object, so a scene load doesn't
 * end them. Tracer and the lambdas write to the fixture's trace through gTrace, and the order of
 * its entries shows the order of the phases.
 */
#include "core/Runner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/CoroutineRunner.h"
#include "base/Failure.h"
#include "base/Log.h"
#include "engine/Application.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace core {
namespace {

std::vector<std::string>* gTrace = nullptr;

struct Tracer {
  std::string name;
  void Run() { gTrace->push_back(name); }
};

class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    gTrace = &trace;
    app = std::make_unique<engine::HeadlessApp>(360, 640);
    app->Start();
    Runner::InitRunner();
    AdRunner::InitRunner();
  }
  void TearDown() override {
    // The application goes first, so an action that still runs while it shuts down finds gTrace
    // set.
    app.reset();
    gTrace = nullptr;
  }
  // The frame's phases as seen from a component, to place the runner's passes between them.
  std::vector<std::string> trace;
  std::unique_ptr<engine::HeadlessApp> app;
};

// A plain TEST, since the fixture's SetUp would start an application and create the runner objects
// before the first check.
TEST(RunnerStartup, ApplicationStartMakesBothRunnersBeforeTheFirstScene) {
  bool runnerSeenByScene = false;
  engine::HeadlessApp app(360, 640);
  engine::SceneManager::Register("RunnerFirstScene", [&] { runnerSeenByScene = Runner::Core().HasObject(); });
  EXPECT_FALSE(Runner::Core().HasObject());  // the previous application took its object with it
  app.Start("RunnerFirstScene");
  EXPECT_TRUE(runnerSeenByScene);
  EXPECT_TRUE(AdRunner::Core().HasObject());
}

TEST_F(RunnerTest, RunnerObjectsSurviveSceneLoads) {
  engine::SceneManager::Register("RunnerSceneA", [] { engine::Node::Create("a"); });
  engine::SceneManager::Register("RunnerSceneB", [] { engine::Node::Create("b"); });
  engine::SceneManager::LoadImmediate("RunnerSceneA");
  engine::SceneManager::Load("RunnerSceneB");
  app->Step(2);
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "RunnerSceneB");
  for (RunnerCore* core : {&Runner::Core(), &AdRunner::Core()}) {
    ASSERT_TRUE(core->HasObject()) << core->ObjectName();
    EXPECT_EQ(core->Object()->Name(), core->ObjectName());
    EXPECT_NE(core->Object()->GetComponent<CoroutineRunner>(), nullptr);
    EXPECT_TRUE(core->Object()->GetScene()->IsPersistent());
  }
  EXPECT_EQ(Runner::Core().ObjectName(), "_Runner");
  EXPECT_EQ(AdRunner::Core().ObjectName(), "_OrbiRunner");
}

TEST_F(RunnerTest, ScheduledActionsRunEveryFrameInTheirPhaseUntilUnscheduled) {
  Tracer update{"update"}, late{"late"}, late2{"late2"};
  Runner::ScheduleUpdate(base::Action(&update, &Tracer::Run));
  Runner::ScheduleLateUpdate(base::Action(&late, &Tracer::Run));
  Runner::ScheduleLateUpdate(base::Action(&late2, &Tracer::Run));
  app->Step(2);
  EXPECT_EQ(trace, (std::vector<std::string>{"update", "late", "late2", "update", "late", "late2"}));

  trace.clear();
  // An Action built again from the same object and method equals the scheduled one, so the caller
  // has no handle to keep.
  Runner::UnscheduleUpdate(base::Action(&update, &Tracer::Run));
  Runner::UnscheduleLateUpdate(base::Action(&late, &Tracer::Run));
  app->Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"late2"}));
  Runner::UnscheduleLateUpdate(base::Action(&late2, &Tracer::Run));
  trace.clear();
  app->Step();
  EXPECT_TRUE(trace.empty());
}

TEST_F(RunnerTest, PassReachesActionsAddedDuringItAndSurvivesFailures) {
  base::LogCapture capture;
  // A core of its own, driven by hand through UpdatePass, so the passes hold only this test's
  // actions and no frame is stepped.
  RunnerCore runner("_TestRunner");
  Tracer added{"added"};
  bool once = false;
  runner.ScheduleUpdate(base::Action(&once, [&] {
    trace.push_back("adder");
    // Without the flag each pass would schedule one more copy, and the second pass would trace
    // "added" twice.
    if (!once) runner.ScheduleUpdate(base::Action(&added, &Tracer::Run));
    once = true;
  }));
  runner.ScheduleUpdate(base::Action(&capture, []() -> void { throw std::runtime_error("tick broke"); }));
  Tracer last{"last"};
  runner.ScheduleUpdate(base::Action(&last, &Tracer::Run));

  runner.UpdatePass();
  // The list grows from three actions to four during the pass, and the new one at its end is still
  // reached. The throwing action stands between "adder" and "last", so "last" shows that the pass
  // went on.
  EXPECT_EQ(trace, (std::vector<std::string>{"adder", "last", "added"}));
  EXPECT_EQ(capture.Count("tick broke", base::LogLevel::Exception), 1);
  trace.clear();
  runner.UpdatePass();
  EXPECT_EQ(trace, (std::vector<std::string>{"adder", "last", "added"}));
}

TEST_F(RunnerTest, MainThreadActionsRunInOrderAtTheEndOfTheFrame) {
  Tracer late{"late"};
  Runner::ScheduleLateUpdate(base::Action(&late, &Tracer::Run));
  Runner::CallOnMainThread([] { gTrace->push_back("first"); });
  Runner::CallOnMainThread([] {
    gTrace->push_back("second");
    Runner::CallOnMainThread([] { gTrace->push_back("queued by second"); });
  });
  app->Step();
  // The queue is emptied until nothing is left, so an action queued by a running one still belongs
  // to the same frame.
  EXPECT_EQ(trace, (std::vector<std::string>{"late", "first", "second", "queued by second"}));
  trace.clear();
  app->Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"late"}));
  Runner::UnscheduleLateUpdate(base::Action(&late, &Tracer::Run));
}

TEST_F(RunnerTest, FailingMainThreadActionIsLoggedAndThePumpGoesOn) {
  base::LogCapture capture;
  Runner::CallOnMainThread([]() -> void { throw std::runtime_error("callback broke"); });
  Runner::CallOnMainThread([] { gTrace->push_back("after"); });
  app->Step();
  Runner::CallOnMainThread([] { gTrace->push_back("next frame"); });
  app->Step();
  EXPECT_EQ(trace, (std::vector<std::string>{"after", "next frame"}));
  EXPECT_EQ(capture.Count("callback broke", base::LogLevel::Exception), 1);
}

TEST_F(RunnerTest, MissingMainThreadActionIsAFailure) {
  try {
    Runner::CallOnMainThread(base::Action());
    FAIL() << "no failure";
  } catch (const base::Failure& e) {
    EXPECT_STREQ(e.what(), "Function can not be null");
  }
}

TEST_F(RunnerTest, ActionsFromOtherThreadsRunOnTheMainThreadInQueueingOrder) {
  constexpr int kActions = 2000;
  std::vector<int> seen;
  std::atomic<int> offMain{0};
  const auto mainThread = std::this_thread::get_id();
  std::thread producer([&] {
    for (int i = 0; i < kActions; ++i) {
      // All the actions carry the same key, the address of seen. The key doesn't merge them: the
      // 2000 queued actions give 2000 entries.
      Runner::CallOnMainThread(base::Action(&seen, [&seen, &offMain, mainThread, i] {
        if (std::this_thread::get_id() != mainThread) ++offMain;
        // No lock is needed as long as the actions run on the main thread, which also reads seen
        // in the loop below. offMain is atomic because a call on the wrong thread would count
        // there.
        seen.push_back(i);
      }));
    }
  });
  // Frames run while the producer is still queueing.
  for (int frame = 0; frame < 100000 && static_cast<int>(seen.size()) < kActions; ++frame) {
    // The frame limit turns a lost action into a failed check instead of an endless loop.
    app->Step();
    if (frame == 0) std::this_thread::yield();
  }
  producer.join();
  // Runs what was queued between the last frame and the join. If the loop saw everything, this
  // frame would expose an action that runs twice.
  app->Step();
  ASSERT_EQ(static_cast<int>(seen.size()), kActions);
  for (int i = 0; i < kActions; ++i) ASSERT_EQ(seen[i], i);
  EXPECT_EQ(offMain.load(), 0);
}

// Counts before it suspends, so the first count comes with the start and then one per frame. It
// never finishes by itself, and frames has to stay valid until it is stopped.
engine::Routine CountFrames(int* frames) {
  for (;;) {
    ++*frames;
    co_await engine::NextFrame{};
  }
}

TEST_F(RunnerTest, CoroutinesRunOnTheRunnerUntilStoppedAndSurviveSceneLoads) {
  engine::SceneManager::Register("RunnerSceneC", [] {});
  int frames = 0;
  auto handle = Runner::StartCoroutine(CountFrames(&frames));
  EXPECT_EQ(frames, 1);  // first step at once
  engine::SceneManager::Load("RunnerSceneC");
  app->Step(3);
  EXPECT_EQ(frames, 4);
  EXPECT_TRUE(handle.IsRunning());
  Runner::StopCoroutine(handle);
  app->Step(2);
  EXPECT_EQ(frames, 4);
  EXPECT_FALSE(handle.IsRunning());
  Runner::StopCoroutine(engine::RoutineHandle());  // ignored
}

TEST_F(RunnerTest, AdRunnerRunsAnActionAfterGameSecondsOrAtOnce) {
  int calls = 0;
  AdRunner::RunAction(0.0f, base::Action(&calls, [&] { ++calls; }));
  EXPECT_EQ(calls, 1);
  AdRunner::RunAction(-1.0f, base::Action());  // nothing to call
  AdRunner::RunAction(0.5f, base::Action(&calls, [&] { calls += 10; }));
  // Half a second falls between 29 and 31 steps. Checking on both sides of the mark leaves room
  // for rounding in the summed frame times.
  app->Step(29);
  EXPECT_EQ(calls, 1);
  app->Step(2);
  EXPECT_EQ(calls, 11);
  AdRunner::RunAction(0.1f, base::Action());
  app->Step(10);
}

TEST_F(RunnerTest, AppPauseAndResumeReachTheRunnerCallbacks) {
  std::vector<std::string> events;
  Runner::OnAppPause().Add(base::Action(&events, [&] { events.push_back("pause"); }));
  Runner::OnAppResume().Add(base::Action(&events, [&] { events.push_back("resume"); }));
  app->SetPaused(true);
  app->SetPaused(false);
  EXPECT_EQ(events, (std::vector<std::string>{"pause", "resume"}));
  // The lambdas can't be compared, so they are removed by key. Left in place, they would refer to
  // a local that is gone.
  Runner::OnAppPause().Remove(base::Action::ForKey(&events));
  Runner::OnAppResume().Remove(base::Action::ForKey(&events));
}

}  // namespace
}  // namespace core
