#pragma once
// The bridge between plain objects and the frame loop.
//
//   core::Runner::ScheduleUpdate(base::Action(this, &Audio::Tick));      // every frame, update phase
//   core::Runner::ScheduleLateUpdate(base::Action(this, &Proxy::Flush)); // every late-update phase
//   core::Runner::UnscheduleUpdate(base::Action(this, &Audio::Tick));    // removal by an equal action
//   core::Runner::CallOnMainThread([=] { ... });                         // any thread; end of frame
//   auto h = core::Runner::StartCoroutine(MyRoutine());                   // survives scene loads
//
// The lists live for the whole process and work before the runner's scene object exists, so signal
// channels may schedule themselves at any time; nothing is called until the frame loop drives the
// passes. Each call in a pass is guarded: a failing action is logged and the pass goes on.
//
// Both runners' scene objects are made by an engine start-up hook, before the first scene loads; the
// main-thread pump holds its lock while actions run, so an action must never wait for a thread that
// is itself handing work over.
//
// The ad layer has a second runner of the same design, core::AdRunner ("_OrbiRunner"), with
// RunAction(seconds, action) for its delayed retries.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/Delegate.h"
#include "base/DelegateList.h"
#include "engine/Routine.h"

namespace engine {
class Node;
class Component;
}  // namespace engine

namespace core {

class CoroutineRunner;

// One runner's lists, queue and scene object. Runner and AdRunner are static facades over one each.
class RunnerCore {
 public:
  explicit RunnerCore(std::string objectName);
  ~RunnerCore();
  RunnerCore(const RunnerCore&) = delete;
  RunnerCore& operator=(const RunnerCore&) = delete;

  const std::string& ObjectName() const { return _objectName; }

  void ScheduleUpdate(base::Action action) { _updateActionQueue.Add(std::move(action)); }
  void UnscheduleUpdate(const base::Action& action) { _updateActionQueue.Remove(action); }
  void ScheduleLateUpdate(base::Action action) { _lateUpdateActionQueue.Add(std::move(action)); }
  void UnscheduleLateUpdate(const base::Action& action) { _lateUpdateActionQueue.Remove(action); }

  // Throws Failure("Function can not be null") for an empty action. Safe from any thread.
  void CallOnMainThread(base::Action action);

  // The passes the scene object drives; public so tests and benchmarks can drive them directly.
  void UpdatePass();
  void LateUpdatePass();
  // Runs every queued main-thread action in order, then empties the queue. Holds the lock throughout:
  // another thread queueing meanwhile waits and its action runs in the next pass; the main thread
  // itself may queue more, which run in this pass.
  void PumpMainThread();

  base::DelegateList<void()>& OnAppPause() { return _onAppPause; }
  base::DelegateList<void()>& OnAppResume() { return _onAppResume; }
  void AppPause();
  void AppResume();

  // Creates the scene object that survives scene loads and drives the passes; again after the
  // engine's application was replaced (tests make one per case). Needs a running engine application.
  void Init();
  bool HasObject() const;
  engine::Node* Object() const;
  CoroutineRunner* Component() const;

  engine::RoutineHandle StartCoroutine(engine::Routine routine);
  void StopCoroutine(const engine::RoutineHandle& handle);

  std::size_t UpdateCount() const { return _updateActionQueue.Count(); }
  std::size_t LateUpdateCount() const { return _lateUpdateActionQueue.Count(); }

 private:
  std::string _objectName;
  std::string _updateContext;
  std::string _lateContext;
  std::string _pumpContext;
  base::DelegateList<void()> _updateActionQueue;
  base::DelegateList<void()> _lateUpdateActionQueue;
  base::DelegateList<void()> _onAppPause;
  base::DelegateList<void()> _onAppResume;
  std::vector<base::Action> _mainThreadActionQueue;
  std::recursive_mutex _lockCall;
  struct Binding;
  std::unique_ptr<Binding> _binding;  // checked references to the scene object, see Runner.cpp
  friend class CoroutineRunner;
};

// The static face of one runner: every call goes to Self::Core().
template <class Self>
class RunnerFacade {
 public:
  static void InitRunner() { Self::Core().Init(); }
  static engine::RoutineHandle StartCoroutine(engine::Routine routine) {
    return Self::Core().StartCoroutine(std::move(routine));
  }
  static void StopCoroutine(const engine::RoutineHandle& handle) { Self::Core().StopCoroutine(handle); }
  static void CallOnMainThread(base::Action action) { Self::Core().CallOnMainThread(std::move(action)); }
  static void ScheduleUpdate(base::Action action) { Self::Core().ScheduleUpdate(std::move(action)); }
  static void UnscheduleUpdate(const base::Action& action) { Self::Core().UnscheduleUpdate(action); }
  static void ScheduleLateUpdate(base::Action action) { Self::Core().ScheduleLateUpdate(std::move(action)); }
  static void UnscheduleLateUpdate(const base::Action& action) { Self::Core().UnscheduleLateUpdate(action); }
  static base::DelegateList<void()>& OnAppPause() { return Self::Core().OnAppPause(); }
  static base::DelegateList<void()>& OnAppResume() { return Self::Core().OnAppResume(); }
  static void AppPause() { Self::Core().AppPause(); }
  static void AppResume() { Self::Core().AppResume(); }
};

class Runner : public RunnerFacade<Runner> {
 public:
  static RunnerCore& Core();
};

// The ad layer's runner: same lists and behaviour on its own scene object, "_OrbiRunner".
class AdRunner : public RunnerFacade<AdRunner> {
 public:
  static RunnerCore& Core();

  // Calls `action` after `seconds` of game time; at once, inside this call, when seconds <= 0.
  // An empty action is allowed and does nothing.
  static void RunAction(float seconds, base::Action action);
};

}  // namespace core
