#pragma once
// A unit of start-up or background work with a name, a weight, a state and a progress in 0..1.
//
// A plain job does its work inside Execute and is complete when Execute returns:
//
//   class GameDataJob : public core::Job {
//    protected:
//     void Execute() override { LoadRecords(); }
//   };
//
// A job whose work ends later overrides CompleteAfterExecution() to return false and calls Complete()
// itself, on the main thread (Runner::CallOnMainThread from a platform callback). Routine jobs derive
// from CoroutineJob; groups (SequenceJobs, ParallelJobs) and WorkerJobs compose jobs into trees.
// A job object is started once. Failures inside Execute are not caught here: jobs log and complete.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/Delegate.h"
#include "base/DelegateList.h"

namespace core {

enum class JobState { Idle = 0, Running = 1, Complete = 2 };

const char* JobStateName(JobState state);

class Job {
 public:
  Job() = default;
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;
  virtual ~Job() = default;

  // Called in binding order. OnStart comes after the state is Running and before Execute;
  // OnCompleted after the state is Complete; OnProgressed every time Progress is set.
  base::DelegateList<void(Job&)> OnStart;
  base::DelegateList<void(Job&)> OnCompleted;
  base::DelegateList<void(Job&, float)> OnProgressed;

  virtual float Weight() const { return 1.0f; }
  virtual bool CompleteAfterExecution() const { return true; }
  // The class name without namespaces (e.g. "GameDataJob").
  virtual std::string Name() const;

  virtual JobState State() const { return _state; }
  virtual void SetState(JobState state) { _state = state; }
  virtual float Progress() const { return _progress; }
  // Stores the value, then raises OnProgressed with it.
  virtual void SetProgress(float value);

  // Progress 0, Running, OnStart, Execute, then Complete() when CompleteAfterExecution().
  virtual void Start();
  // Progress 1, Complete, OnCompleted.
  void Complete();

  bool IsComplete() const { return State() == JobState::Complete; }

  // Name used in the log lines instead of Name(), when set.
  const std::optional<std::string>& CustomName() const { return _customName; }
  void SetCustomName(std::string name) { _customName = std::move(name); }
  std::string LogName() const { return _customName ? *_customName : Name(); }

  // "[Job, N] Start" and "[Job, N] Completed - 1.23" (seconds of real time since LogStart). Nothing in
  // the framework calls them; a job or an observer may.
  virtual void LogStart();
  virtual void LogComplete();

 protected:
  virtual void Execute() = 0;

 private:
  JobState _state = JobState::Idle;
  float _progress = 0.0f;
  double _trackTiming = 0.0;
  std::optional<std::string> _customName;
};

// Runs a callback as its work; complete right after.
class LambdaJob : public Job {
 public:
  LambdaJob() = default;
  explicit LambdaJob(std::function<void()> action) : _action(std::move(action)) {}

 protected:
  void Execute() override {
    if (_action) _action();
  }

 private:
  std::function<void()> _action;
};

}  // namespace core
