#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Log.h"
#include "engine/Application.h"
#include "engine/Node.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/Tween.h"

namespace {

using engine::Time;

// Logs into the same list that Phases writes to, so the order of entries shows where a routine's
// steps fall between the component callbacks.
struct Host : engine::Component {
  std::vector<std::string> log;
  void Update() override { log.push_back("Update"); }
  void LateUpdate() override { log.push_back("LateUpdate"); }
};

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    host = engine::Node::Create("Host")->AddComponent<Host>();
  }
  engine::HeadlessApp app{100, 100};
  Host* host = nullptr;
};

// Two waits split the body into three parts, so a finished run leaves exactly three frame numbers.
engine::Routine Steps(std::vector<std::int64_t>* frames) {
  frames->push_back(Time::FrameCount());
  co_await engine::NextFrame{};
  frames->push_back(Time::FrameCount());
  co_await engine::NextFrame{};
  frames->push_back(Time::FrameCount());
}

TEST_F(RoutineTest, FirstStepRunsAtOnceThenOncePerFrame) {
  // Moves the frame count to 2 first, so the entry 2 can only come from the body running inside
  // StartRoutine and not from a later step.
  app.Step(2);
  std::vector<std::int64_t> frames;
  auto h = host->StartRoutine(Steps(&frames));
  EXPECT_EQ(frames, (std::vector<std::int64_t>{2}));
  EXPECT_TRUE(h.IsRunning());
  app.Step();
  app.Step();
  EXPECT_EQ(frames, (std::vector<std::int64_t>{2, 3, 4}));
  // The last part has no wait after it, so the routine ends in the same step that records frame 4.
  EXPECT_FALSE(h.IsRunning());
}

// The flag picks only the clock; either way the frame in which the wait ended is recorded, so game
// and real waits can be compared directly.
engine::Routine WaitThenRecord(double seconds, bool real, std::vector<std::int64_t>* frames) {
  if (real)
    co_await engine::WaitRealSeconds{seconds};
  else
    co_await engine::WaitSeconds{seconds};
  frames->push_back(Time::FrameCount());
}

TEST_F(RoutineTest, WaitSecondsCountsDeterministicFramesAndTimeScale) {
  std::vector<std::int64_t> game, real;
  host->StartRoutine(WaitThenRecord(0.15, false, &game));  // 9 frames of 1/60 s
  host->StartRoutine(WaitThenRecord(0.15, true, &real));
  // Eight frames make 0.133 s, still short of 0.15 s; the ninth reaches it.
  app.Step(8);
  EXPECT_TRUE(game.empty());
  app.Step();
  EXPECT_EQ(game, (std::vector<std::int64_t>{9}));
  EXPECT_EQ(real, (std::vector<std::int64_t>{9}));

  // At half speed game seconds take twice the frames; real seconds do not change.
  Time::SetTimeScale(0.5f);
  game.clear();
  real.clear();
  // Both waits start after frame 9. The real one needs 0.1 * 60 = 6 frames and ends in frame 15;
  // the game one gains 1/120 s per frame, needs 12 and ends in frame 21.
  host->StartRoutine(WaitThenRecord(0.1, false, &game));
  host->StartRoutine(WaitThenRecord(0.1, true, &real));
  app.Step(12);
  EXPECT_EQ(real, (std::vector<std::int64_t>{15}));
  EXPECT_EQ(game, (std::vector<std::int64_t>{21}));
  Time::SetTimeScale(1);
  // Zero seconds still waits for the next frame.
  game.clear();
  host->StartRoutine(WaitThenRecord(0, false, &game));
  EXPECT_TRUE(game.empty());
  app.Step();
  EXPECT_EQ(game.size(), 1u);
}

// Started between frames, the first wait ends at the end of the next frame stepped. NextFrame then
// resumes between Update and LateUpdate of the second frame, and the last two waits end at the
// close of the second and third.
engine::Routine Phases(Host* h) {
  h->log.push_back("start");
  co_await engine::EndOfFrame{};
  h->log.push_back("end-of-frame");
  co_await engine::NextFrame{};
  h->log.push_back("next");
  co_await engine::EndOfFrame{};
  h->log.push_back("end-of-frame");
  co_await engine::EndOfFrame{};  // waited again at the end of a frame: the next frame's end
  h->log.push_back("end-of-frame 2");
}

TEST_F(RoutineTest, StepsFollowUpdateAndEndOfFrameFollowsDrawing) {
  // Runs one frame and drops its entries, so the compared list begins with the routine's own
  // start.
  app.Step();
  host->log.clear();
  int drawn = 0;
  // The hook refers to the local drawn while app outlives the test body, so it has to be removed
  // before the body returns.
  auto hook = app.AddHook(engine::FramePhase::PreDraw, [&] { host->log.push_back("draw " + std::to_string(++drawn)); });
  host->StartRoutine(Phases(host));
  app.Step(3);
  app.RemoveHook(hook);
  EXPECT_EQ(host->log, (std::vector<std::string>{"start", "Update", "LateUpdate", "draw 1", "end-of-frame", "Update",
                                                 "next", "LateUpdate", "draw 2", "end-of-frame", "Update", "LateUpdate",
                                                 "draw 3", "end-of-frame 2"}));
}

engine::Routine Child(std::vector<std::string>* log) {
  log->push_back("child 1");
  co_await engine::NextFrame{};
  log->push_back("child 2");
}

// Awaiting Child runs it at once up to its own wait, and Parent stays suspended until Child ends.
// The condition reads the flag through a pointer, so a change made between steps is seen at the
// next check.
engine::Routine Parent(std::vector<std::string>* log, bool* flag) {
  log->push_back("parent 1");
  co_await Child(log);
  log->push_back("parent 2");
  co_await engine::WaitUntil{[flag] { return *flag; }};
  log->push_back("parent 3");
}

TEST_F(RoutineTest, NestedRoutineAndWaitUntil) {
  std::vector<std::string> log;
  bool flag = false;
  auto h = host->StartRoutine(Parent(&log, &flag));
  EXPECT_EQ(log, (std::vector<std::string>{"parent 1", "child 1"}));
  app.Step();
  // The parent continues in the frame its nested routine ends.
  EXPECT_EQ(log, (std::vector<std::string>{"parent 1", "child 1", "child 2", "parent 2"}));
  // The flag is still false, so three more frames add nothing to the four entries.
  app.Step(3);
  EXPECT_EQ(log.size(), 4u);
  flag = true;
  app.Step();
  EXPECT_EQ(log.back(), "parent 3");
  EXPECT_FALSE(h.IsRunning());
}

// Counts before it waits, so the total is one more than the frames stepped. It has no end of its
// own and runs until something stops it.
engine::Routine Forever(int* count) {
  for (;;) {
    ++*count;
    co_await engine::NextFrame{};
  }
}

// Takes the handle of a routine that is already running, so the await only waits for its end and
// does not start it again.
engine::Routine AwaitOther(engine::RoutineHandle other, bool* done) {
  co_await other;
  *done = true;
}

TEST_F(RoutineTest, StoppingByHandleDisableAndDestroy) {
  int a = 0, b = 0, c = 0;
  bool waiterDone = false;
  auto ha = host->StartRoutine(Forever(&a));
  host->StartRoutine(AwaitOther(ha, &waiterDone));
  app.Step(2);
  EXPECT_EQ(a, 3);
  ha.Stop();
  app.Step(2);
  EXPECT_EQ(a, 3);
  EXPECT_TRUE(waiterDone);  // a stopped routine counts as ended for those awaiting it

  host->StartRoutine(Forever(&b));
  host->SetEnabled(false);  // a disabled component keeps its routines running
  app.Step();
  // One count from the start and one from the step made while the component was disabled.
  EXPECT_EQ(b, 2);
  host->SetEnabled(true);
  host->Node()->SetActive(false);  // deactivation stops the node's routines
  app.Step();
  EXPECT_EQ(b, 2);
  EXPECT_FALSE(host->StartRoutine(Forever(&b)).IsRunning());  // not on an inactive node
  host->Node()->SetActive(true);

  auto hc = host->StartRoutine(Forever(&c));
  // The node lives on until the frame is stepped: c is 1 from the start, 2 from the first step,
  // and the second step adds nothing.
  engine::Destroy(host->Node());
  app.Step(2);
  EXPECT_FALSE(hc.IsRunning());
  EXPECT_EQ(c, 2);  // ran in the frame of the Destroy call, then stopped with the node
  EXPECT_EQ(engine::RoutineScheduler::RunningCount(), 0u);
}

// The throw comes after a wait, so it happens inside app.Step and not in the StartRoutine call.
engine::Routine Throws(int* after) {
  co_await engine::NextFrame{};
  throw std::runtime_error("boom");
  ++*after;
}

TEST_F(RoutineTest, AFailingRoutineIsLoggedAndEnds) {
  // Must exist before the step that resumes the routine, as the message is logged there.
  base::LogCapture capture;
  int after = 0;
  auto h = host->StartRoutine(Throws(&after));
  app.Step(2);
  EXPECT_FALSE(h.IsRunning());
  EXPECT_EQ(after, 0);
  EXPECT_TRUE(capture.Contains("boom"));
}

// The tween is made in the first part of the body, that is, inside StartRoutine and not in a later
// frame.
engine::Routine AwaitTween(engine::Node* n, std::vector<std::int64_t>* frames) {
  co_await engine::Tweens::Scale(n, 2.0f, 0.5f).WaitForCompletion();
  frames->push_back(Time::FrameCount());
}

TEST_F(RoutineTest, AwaitsTheEndOfATween) {
  std::vector<std::int64_t> frames;
  app.Step();
  host->StartRoutine(AwaitTween(host->Node(), &frames));
  app.Step(30);  // the tween advances from frame 2 and completes in frame 31
  EXPECT_TRUE(frames.empty());
  EXPECT_FLOAT_EQ(host->Node()->Rect().localScale.x, 2);
  app.Step();  // tweens advance after routines, so the end is seen in the next frame's step
  EXPECT_EQ(frames, (std::vector<std::int64_t>{32}));
  EXPECT_FLOAT_EQ(host->Node()->Rect().localScale.x, 2);
}

// The routine counts through a pointer to the component's own field, so it must not outlive the
// component.
struct StartsInAwake : engine::Component {
  int ticks = 0;
  static engine::Routine Tick(int* n) {
    for (;;) {
      ++*n;
      co_await engine::NextFrame{};
    }
  }
  void Awake() override { StartRoutine(Tick(&ticks)); }
};

TEST_F(RoutineTest, ARoutineMayStartInAwake) {
  auto* c = engine::Node::Create("A")->AddComponent<StartsInAwake>();
  app.Step(2);
  // One count from the start in Awake and one for each of the two frames.
  EXPECT_EQ(c->ticks, 3);
}

}  // namespace

namespace {
engine::Routine WaitFor(int kind, bool* resumed) {
  switch (kind) {
    case 0: co_await engine::WaitSeconds{2.0}; break;
    case 1: co_await engine::WaitRealSeconds{0.5}; break;
    case 2: co_await engine::NextFrame{}; break;
    case 3: co_await engine::WaitUntil{[] { return false; }}; break;
    case 4: co_await engine::EndOfFrame{}; break;
    case 5: co_await engine::WaitCondition{[](std::uint64_t) { return false; }, 0, false}; break;
    case 6: co_await engine::WaitCondition{[](std::uint64_t) { return false; }, 0, true}; break;
  }
  *resumed = true;
}
}  // namespace

// How long an idle window may sleep: timed waits give their remaining time, polled waits the poll
// interval, waits that are woken from elsewhere nothing, a routine due next frame no sleep at all.
TEST_F(RoutineTest, SecondsUntilDueFollowsTheEarliestWait) {
  struct Case {
    int kind;
    double expected;
  } cases[] = {{0, 2.0}, {1, 0.5}, {2, 0.0}, {3, 0.05}, {4, 10.0}, {5, 0.05}, {6, 10.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    bool resumed = false;
    const auto h = host->StartRoutine(WaitFor(c.kind, &resumed));
    EXPECT_NEAR(engine::RoutineScheduler::SecondsUntilDue(10.0, 0.05), c.expected, 1e-3);
    EXPECT_FALSE(resumed);
    host->StopRoutine(h);
  }
  EXPECT_DOUBLE_EQ(engine::RoutineScheduler::SecondsUntilDue(10.0, 0.05), 10.0);

  // The earliest of several wins, and time already waited counts.
  bool a = false, b = false;
  host->StartRoutine(WaitFor(0, &a));
  host->StartRoutine(WaitFor(1, &b));
  app.Step(15);  // a quarter of a second
  EXPECT_NEAR(engine::RoutineScheduler::SecondsUntilDue(10.0, 0.05), 0.25, 0.02);
  Time::SetTimeScale(0.5f);  // game time at half speed: its waits take twice as long
  app.Step(30);              // half a second: the real-time wait is over, game time is at 0.5
  EXPECT_TRUE(b);
  EXPECT_FALSE(a);
  EXPECT_NEAR(engine::RoutineScheduler::SecondsUntilDue(10.0, 0.05), (2.0 - 0.5) / 0.5, 0.05);
  Time::SetTimeScale(1.0f);
}
