#include "core/CoroutineJob.h"

#include "core/Runner.h"

namespace core {

CoroutineJob::~CoroutineJob() {
  // The wrapper routine refers to this job; it must not outlive it.
  if (_coroutine.IsRunning()) Runner::StopCoroutine(_coroutine);
}

engine::RoutineHandle CoroutineJob::StartAndWait() {
  Start();
  return _coroutine;
}

void CoroutineJob::Execute() { _coroutine = Runner::StartCoroutine(Wrapper()); }

engine::Routine CoroutineJob::ExecuteCoroutine() { co_return; }

engine::Routine CoroutineJob::Wrapper() {
  if (!_func) _func.emplace(_factory ? _factory() : ExecuteCoroutine());
  co_await std::move(*_func);
  // WorkerJobs.Stop completes a worker before its routine ends; completing twice would raise
  // OnCompleted twice.
  if (State() != JobState::Complete) Complete();
}

}  // namespace core
