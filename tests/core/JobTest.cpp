/*
 * Starts jobs, steps a headless app frame by frame, and compares the strings that jobs and
 * callbacks push into one shared list. The fixture creates the app, initialises the runner and
 * points gEvents at its list, so the helper jobs and the routine can record without knowing the
 * fixture. Plain jobs finish within Start, manual ones when a test calls Complete, and routine
 * ones after some frames. Groups and workers are checked by mixing these kinds.
 */
#include "core/Job.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/CoroutineJob.h"
#include "core/GroupJobs.h"
#include "base/Log.h"
#include "core/Runner.h"
#include "core/WorkerJobs.h"
#include "engine/Application.h"

namespace core {
namespace {

// Set by SetUp and cleared by TearDown; the helpers test it for null before they write.
std::vector<std::string>* gEvents = nullptr;

// Completes inside Start.
class PlainJob : public Job {
 public:
  explicit PlainJob(std::string tag = "plain", float weight = 1.0f) : _tag(std::move(tag)), _weight(weight) {}
  float Weight() const override { return _weight; }

 protected:
  void Execute() override {
    if (gEvents) gEvents->push_back(_tag);
  }

 private:
  std::string _tag;
  float _weight;
};

// Completes when the test says so, like a job waiting for a platform callback.
class ManualJob : public Job {
 public:
  explicit ManualJob(std::string tag = "manual", float weight = 1.0f) : _tag(std::move(tag)), _weight(weight) {}
  float Weight() const override { return _weight; }
  // With false here the job stays Running when Execute returns, and Complete has to be called from
  // outside.
  bool CompleteAfterExecution() const override { return false; }

 protected:
  void Execute() override {
    if (gEvents) gEvents->push_back(_tag);
  }

 private:
  std::string _tag;
  float _weight;
};

// The tag is taken by value because the coroutine outlives the call that created it: a reference
// to the caller's temporary string would dangle after the first co_await.
engine::Routine WaitFrames(int frames, std::string tag) {
  if (gEvents) gEvents->push_back(tag + " begins");
  for (int i = 0; i < frames; ++i) co_await engine::NextFrame{};
  if (gEvents) gEvents->push_back(tag + " ends");
}

class JobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    gEvents = &events;
    app = std::make_unique<engine::HeadlessApp>(360, 640);
    app->Start();
    Runner::InitRunner();
  }
  void TearDown() override {
    // The app goes while gEvents still points at the list, so a helper that records during its
    // destruction has a live target.
    app.reset();
    gEvents = nullptr;
  }
  // Records every callback of a job into events.
  void Observe(Job& job, const std::string& name) {
    job.OnStart.Add(base::Delegate<void(Job&)>(this, [this, name](Job&) { events.push_back(name + " OnStart"); }));
    job.OnCompleted.Add(
        base::Delegate<void(Job&)>(this, [this, name](Job&) { events.push_back(name + " OnCompleted"); }));
    // The number is cut to its first four characters, not rounded: 1.0 is recorded as "1.00", and
    // 0.339 would become "0.33".
    job.OnProgressed.Add(base::Delegate<void(Job&, float)>(
        this, [this, name](Job&, float p) { events.push_back(name + " " + std::to_string(p).substr(0, 4)); }));
  }
  std::vector<std::string> events;
  std::unique_ptr<engine::HeadlessApp> app;
};

TEST_F(JobTest, PlainJobCompletesInsideStart) {
  PlainJob job("work");
  EXPECT_EQ(job.State(), JobState::Idle);
  Observe(job, "job");
  job.Start();
  EXPECT_EQ(job.State(), JobState::Complete);
  EXPECT_FLOAT_EQ(job.Progress(), 1.0f);
  // Progress 0 is reported ahead of OnStart and progress 1 ahead of OnCompleted, with the record
  // made by Execute between the two pairs. Moving a notification inside Start breaks this line.
  EXPECT_EQ(events, (std::vector<std::string>{"job 0.00", "job OnStart", "work", "job 1.00", "job OnCompleted"}));
  // The tag "work" plays no part in the name, which falls back to the class name.
  EXPECT_EQ(job.Name(), "PlainJob");
}

TEST_F(JobTest, LambdaJobRunsItsActionOrNothing) {
  int runs = 0;
  LambdaJob job([&] { ++runs; });
  job.Start();
  LambdaJob empty;
  empty.Start();
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(job.IsComplete());
  EXPECT_TRUE(empty.IsComplete());
}

TEST_F(JobTest, CoroutineJobRunsItsFirstStepInStartAndCompletesWhenTheRoutineEnds) {
  CoroutineJob job([] { return WaitFrames(2, "wait"); });
  job.Start();
  EXPECT_EQ(events, (std::vector<std::string>{"wait begins"}));
  EXPECT_EQ(job.State(), JobState::Running);
  // The first frame uses up one of the two waits, so the job is still running. The second lets the
  // routine end, and the job completes within that same step.
  app->Step();
  EXPECT_EQ(job.State(), JobState::Running);
  app->Step();
  EXPECT_EQ(job.State(), JobState::Complete);
  EXPECT_EQ(events.back(), "wait ends");

  // A routine that ends at once completes the job inside Start.
  CoroutineJob instant;
  instant.Start();
  EXPECT_EQ(instant.State(), JobState::Complete);
}

// Holds raw pointers across a suspension, so the job and the flag must both outlive this routine.
// The flag is written once the wait on the job is over.
engine::Routine AwaitJob(CoroutineJob* job, bool* done) {
  co_await job->StartAndWait();
  *done = true;
}

TEST_F(JobTest, AnotherRoutineCanWaitForARoutineJob) {
  CoroutineJob job(WaitFrames(3, "inner"));
  bool done = false;
  Runner::StartCoroutine(AwaitJob(&job, &done));
  // Three waits cannot be over after two frames. Two more steps leave one frame to spare for the
  // outer routine to be resumed, so the test does not pin the exact frame.
  app->Step(2);
  EXPECT_FALSE(done);
  app->Step(2);
  EXPECT_TRUE(done);
  EXPECT_TRUE(job.IsComplete());
}

TEST_F(JobTest, SequenceOfPlainJobsRunsThemAllInsideStartInOrder) {
  SequenceJobs sequence;
  sequence.Add(std::make_unique<PlainJob>("a"), std::make_unique<PlainJob>("b"), std::make_unique<PlainJob>("c"));
  sequence.Start();
  // No frame is stepped here: a child that completes inside its own Start lets the sequence go
  // straight on to the next one.
  EXPECT_EQ(events, (std::vector<std::string>{"a", "b", "c"}));
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(sequence.At(i).IsComplete());
  EXPECT_TRUE(sequence.IsComplete());
}

TEST_F(JobTest, SequenceStartsTheNextChildOnlyAfterARoutineChildCompleted) {
  SequenceJobs sequence;
  sequence.Add(std::make_unique<PlainJob>("a"));
  sequence.Emplace<CoroutineJob>([] { return WaitFrames(2, "b"); });
  sequence.Add(std::make_unique<PlainJob>("c"));
  sequence.Start();
  // The plain child is done at once, so b takes its first step within the same Start, while c has
  // to wait for b to end.
  EXPECT_EQ(events, (std::vector<std::string>{"a", "b begins"}));
  app->Step();
  EXPECT_EQ(events.size(), 2u);
  // The routine child ends in frame 2; the sequence notices at its next check and goes on.
  app->Step(2);
  EXPECT_EQ(events, (std::vector<std::string>{"a", "b begins", "b ends", "c"}));
  app->Step();
  EXPECT_TRUE(sequence.IsComplete());
}

TEST_F(JobTest, ParallelGroupNeverCompletesInsideItsOwnStart) {
  ParallelJobs group;
  group.Add(std::make_unique<PlainJob>("a"), std::make_unique<PlainJob>("b"));
  group.Start();
  EXPECT_EQ(events, (std::vector<std::string>{"a", "b"}));
  // Both children have finished, yet the group is still Running until a frame has passed. Callers
  // must not expect completion right after Start, even when the children are all plain jobs.
  EXPECT_EQ(group.State(), JobState::Running);
  app->Step();
  EXPECT_EQ(group.State(), JobState::Complete);
}

TEST_F(JobTest, ParallelGroupWaitsForItsSlowestChild) {
  ParallelJobs group;
  auto& slow = group.Emplace<ManualJob>("slow");
  group.Emplace<CoroutineJob>([] { return WaitFrames(1, "quick"); });
  group.Start();
  EXPECT_EQ(events, (std::vector<std::string>{"slow", "quick begins"}));
  // Five frames are more than the quick child needs, so the manual child alone keeps the group
  // from completing.
  app->Step(5);
  EXPECT_EQ(group.State(), JobState::Running);
  slow.Complete();
  app->Step();
  EXPECT_EQ(group.State(), JobState::Complete);
}

TEST_F(JobTest, GroupProgressIsTheWeightedMeanOfItsLeaves) {
  SequenceJobs root;
  auto& first = root.Emplace<ManualJob>("1", 1.0f);
  auto& inner = root.Emplace<ParallelJobs>();
  auto& second = inner.Emplace<ManualJob>("2", 1.0f);
  auto& third = inner.Emplace<ManualJob>("3", 2.0f);
  root.Emplace<SequenceJobs>();  // empty: weighs nothing
  // A group weighs the sum of its children: 1 + (1 + 2) + 0 = 4.
  EXPECT_FLOAT_EQ(root.Weight(), 4.0f);
  EXPECT_FLOAT_EQ(inner.Weight(), 3.0f);

  std::vector<float> reported;
  root.OnProgressed.Add(base::Delegate<void(Job&, float)>(&reported, [&](Job&, float p) { reported.push_back(p); }));
  root.Start();
  first.Complete();
  // The sequence moves on to inner at its next check, so this step has to come before second is
  // completed.
  app->Step();
  EXPECT_FLOAT_EQ(root.Progress(), 0.25f);
  second.Complete();
  // Weight 1 of 3 is done inside inner, giving 1/3. For the root that is 1 + 1 out of 4, giving
  // 0.5. Both can be read right after Complete, without a frame in between.
  EXPECT_FLOAT_EQ(inner.Progress(), 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(root.Progress(), 0.5f);
  third.Complete();
  app->Step(3);
  EXPECT_TRUE(root.IsComplete());
  EXPECT_FLOAT_EQ(reported.back(), 1.0f);
  // Reported progress may repeat a value but must not fall.
  for (std::size_t i = 1; i < reported.size(); ++i) EXPECT_GE(reported[i], reported[i - 1]) << i;
}

TEST_F(JobTest, EmptySequenceCompletesWithoutStartingAnything) {
  SequenceJobs empty;
  EXPECT_FLOAT_EQ(empty.Weight(), 0.0f);
  // A total weight of zero must not keep the group from reaching its end.
  empty.Start();
  app->Step();
  EXPECT_TRUE(empty.IsComplete());
  EXPECT_TRUE(events.empty());
}

TEST_F(JobTest, WorkerRunsQueuedJobsOneAtATimeAndWaitsWhenIdle) {
  WorkerJobs worker;
  worker.Start();
  app->Step(3);
  // Unlike an empty sequence, a worker with nothing queued keeps running.
  EXPECT_EQ(worker.State(), JobState::Running);

  worker.Enqueue(std::make_unique<PlainJob>("a"));
  worker.Enqueue([] { return WaitFrames(2, "b"); });
  worker.Enqueue(std::make_unique<PlainJob>("c"));
  // One frame is enough for a, which ends inside its own Start, and for the first step of b.
  app->Step();
  EXPECT_EQ(events, (std::vector<std::string>{"a", "b begins"}));
  app->Step(3);
  EXPECT_EQ(events, (std::vector<std::string>{"a", "b begins", "b ends", "c"}));
  EXPECT_EQ(worker.QueuedCount(), 0u);

  // Still alive for later work.
  app->Step(5);
  worker.Enqueue(std::make_unique<PlainJob>("d"));
  app->Step();
  EXPECT_EQ(events.back(), "d");
  EXPECT_EQ(worker.State(), JobState::Running);
}

TEST_F(JobTest, StoppedWorkerLetsTheRunningJobFinishAndStartsNoOther) {
  WorkerJobs worker;
  int completions = 0;
  worker.OnCompleted.Add(base::Delegate<void(Job&)>(&completions, [&](Job&) { ++completions; }));
  worker.Start();
  // The cast holds because a ManualJob was just passed in. The reference is used again after Stop,
  // so the worker has to keep its current job alive until then.
  auto& running = static_cast<ManualJob&>(worker.Enqueue(std::make_unique<ManualJob>("running")));
  worker.Enqueue(std::make_unique<PlainJob>("never"));
  app->Step();
  ASSERT_EQ(worker.Current(), &running);

  worker.Stop();
  // Stop completes the worker at once and empties the queue although the current job is still
  // running. When that job completes later, OnCompleted must not fire a second time, hence the
  // count of 1 below.
  EXPECT_EQ(worker.State(), JobState::Complete);
  EXPECT_EQ(worker.QueuedCount(), 0u);
  app->Step(2);
  EXPECT_EQ(running.State(), JobState::Running);  // not interrupted
  running.Complete();
  app->Step(2);
  EXPECT_EQ(events, (std::vector<std::string>{"running"}));
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(worker.Handle().IsRunning());
}

TEST_F(JobTest, DestroyingARunningRoutineJobStopsItsRoutine) {
  auto job = std::make_unique<CoroutineJob>([] { return WaitFrames(100, "long"); });
  job->Start();
  // Copied out beforehand, so the routine can still be queried once the job that owned it is gone.
  const auto handle = job->Handle();
  EXPECT_TRUE(handle.IsRunning());
  job.reset();
  EXPECT_FALSE(handle.IsRunning());
  // Had the routine stayed scheduled, these frames would resume it after its job was destroyed.
  app->Step(2);
}

TEST_F(JobTest, LogLinesNameTheJobAndItsRealDuration) {
  base::LogCapture capture;
  PlainJob job;
  job.LogStart();
  // LogComplete measures from the last LogStart; the job itself is never started here. Thirty
  // frames make half a second, so a headless frame lasts 1/60 s and the line below reads 0.50.
  app->Step(30);  // half a second on the headless clock
  job.LogComplete();
  job.SetCustomName("Boot");
  job.LogStart();
  // No frame passes between the two calls, so the duration is 0.00 and does not carry over from
  // the first pair.
  job.LogComplete();
  EXPECT_TRUE(capture.Contains("[Job, PlainJob] Start"));
  EXPECT_TRUE(capture.Contains("[Job, PlainJob] Completed - 0.50"));
  EXPECT_TRUE(capture.Contains("[Job, Boot] Start"));
  EXPECT_TRUE(capture.Contains("[Job, Boot] Completed - 0.00"));
}

}  // namespace
}  // namespace core
