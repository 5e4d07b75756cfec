/*
 * Joins plain action lists to the engine's frame loop. Init hangs a CoroutineRunner on a
 * persistent node and points its callbacks at the passes here, while a routine on that component
 * drains the main-thread queue at the end of a frame. The lists belong to the core rather than the
 * node, so a replacement node picks them up unchanged.
 */
#include "core/Runner.h"

#include "core/CoroutineRunner.h"
#include "base/Failure.h"
#include "base/Log.h"
#include "engine/Application.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "platform/Window.h"

namespace core {

struct RunnerCore::Binding {
  engine::NodeHandle node;
  engine::Ref<CoroutineRunner> component;
};

namespace {

// Keeps a bare pointer across frames, so the core must outlive the component running this. Pumping
// before the first wait takes actions queued ahead of Init on the routine's first step.
engine::Routine MainThreadPump(RunnerCore* core) {
  for (;;) {
    core->PumpMainThread();
    co_await engine::EndOfFrame{};
  }
}

}  // namespace

// The messages read the member, not the moved-from parameter, which works because _objectName is
// declared first in the header.
RunnerCore::RunnerCore(std::string objectName)
    : _objectName(std::move(objectName)),
      _updateContext("[" + _objectName + "] Update action failed"),
      _lateContext("[" + _objectName + "] Late update action failed"),
      _pumpContext("[" + _objectName + "] Main thread action failed"),
      _binding(std::make_unique<Binding>()) {}

// Defaulted here, where Binding is complete; unique_ptr could not delete a type the header only
// declares.
RunnerCore::~RunnerCore() = default;

void RunnerCore::CallOnMainThread(base::Action action) {
  if (!action) throw base::Failure(std::string(base::kFunctionNull));
  {
    std::lock_guard lock(_lockCall);
    _mainThreadActionQueue.push_back(std::move(action));
  }
  // An idle window sleeps between frames; the pump runs on the next one.
  platform::WakeEventLoop();
}

void RunnerCore::UpdatePass() { _updateActionQueue.InvokeForward(_updateContext); }

void RunnerCore::LateUpdatePass() { _lateUpdateActionQueue.InvokeForward(_lateContext); }

void RunnerCore::PumpMainThread() {
  // The mutex is recursive, since an action may call CallOnMainThread on this thread while the
  // pass still holds it.
  std::lock_guard lock(_lockCall);
  if (_mainThreadActionQueue.empty()) return;
  // By index: an action may queue another, which lands at the end and runs in this pass.
  for (std::size_t i = 0; i < _mainThreadActionQueue.size(); ++i) {
    // Moved out first: the queue may grow (and move its elements) while the action runs.
    base::Action action = std::move(_mainThreadActionQueue[i]);
    // An escaping exception would skip the clear below and leave spent entries in the queue.
    try {
      action();
    } catch (const std::exception& e) {
      base::Log::Exception(e, _pumpContext);
    } catch (...) {
      base::Log::CurrentException(_pumpContext);
    }
  }
  _mainThreadActionQueue.clear();
}

void RunnerCore::AppPause() { _onAppPause.InvokeForward("[Runner] OnAppPause listener failed"); }

void RunnerCore::AppResume() { _onAppResume.InvokeForward("[Runner] OnAppResume listener failed"); }

bool RunnerCore::HasObject() const { return _binding->node.IsAlive() && _binding->component; }

engine::Node* RunnerCore::Object() const { return _binding->node.Get(); }

CoroutineRunner* RunnerCore::Component() const { return _binding->component.Get(); }

void RunnerCore::Init() {
  if (HasObject()) return;
  engine::Node* node = engine::Node::Create(_objectName);
  auto* runner = node->AddComponent<CoroutineRunner>();
  runner->OnUpdate = base::Action(this, &RunnerCore::UpdatePass);
  runner->OnLateUpdate = base::Action(this, &RunnerCore::LateUpdatePass);
  runner->OnAppPause = base::Action(this, &RunnerCore::AppPause);
  runner->OnAppResume = base::Action(this, &RunnerCore::AppResume);
  _binding->node = node->Handle();
  _binding->component = engine::Ref<CoroutineRunner>(runner);
  runner->StartRoutine(MainThreadPump(this));
  engine::SceneManager::DontDestroyOnLoad(node);
  if (auto* app = engine::Application::Current()) {
    engine::Ref<CoroutineRunner> ref(runner);
    // Captures a checked reference because the application may keep this listener after the node
    // is gone; Get then gives null and nothing happens.
    app->AddPauseListener([ref](bool paused) {
      if (CoroutineRunner* r = ref.Get()) paused ? r->RaiseAppPause() : r->RaiseAppResume();
    });
  }
}

engine::RoutineHandle RunnerCore::StartCoroutine(engine::Routine routine) {
  if (!HasObject()) Init();
  return _binding->component->StartRoutine(std::move(routine));
}

void RunnerCore::StopCoroutine(const engine::RoutineHandle& handle) {
  if (!handle) return;
  if (auto* runner = Component()) {
    runner->StopRoutine(handle);
  } else {
    handle.Stop();
  }
}

RunnerCore& Runner::Core() {
  static RunnerCore core("_Runner");
  return core;
}

RunnerCore& AdRunner::Core() {
  static RunnerCore core("_OrbiRunner");
  return core;
}

namespace {

// Both parameters are taken by value, so the coroutine frame owns them through the wait.
engine::Routine DelayedAction(float seconds, base::Action action) {
  co_await engine::WaitSeconds{seconds};
  if (action) action();
}

}  // namespace

// Both runners exist before the first scene of every application loads.
const bool kRunnersInstalled = [] {
  // Static initialisation only registers the hook; Init has to wait for a running application.
  engine::Application::AddStartupHook([] {
    Runner::InitRunner();
    AdRunner::InitRunner();
  });
  return true;
}();

void AdRunner::RunAction(float seconds, base::Action action) {
  if (seconds <= 0.0f) {
    // No routine is involved here, so an exception from the action reaches the caller.
    if (action) action();
    return;
  }
  StartCoroutine(DelayedAction(seconds, std::move(action)));
}

}  // namespace core
