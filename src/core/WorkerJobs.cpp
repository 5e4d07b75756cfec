#include "core/WorkerJobs.h"

#include "base/Failure.h"
#include "platform/Window.h"

namespace core {

Job& WorkerJobs::Enqueue(std::unique_ptr<Job> job) {
  if (!job) throw base::Failure("Job can not be null");
  Job& ref = *job;
  _jobs.push_back(std::move(job));
  platform::WakeEventLoop();  // the queue's routine may be sleeping through an idle window's wait
  return ref;
}

Job& WorkerJobs::Enqueue(engine::Routine routine) {
  return Enqueue(std::make_unique<CoroutineJob>(std::move(routine)));
}

Job& WorkerJobs::Enqueue(CoroutineJob::RoutineFactory factory) {
  return Enqueue(std::make_unique<CoroutineJob>(std::move(factory)));
}

void WorkerJobs::Stop() {
  if (State() != JobState::Complete) Complete();
  _jobs.clear();
}

engine::Routine WorkerJobs::ExecuteCoroutine() {
  while (State() != JobState::Complete) {
    if (_jobs.empty()) {
      // Not a frame-by-frame loop: an idle window sleeps through this wait, and adding a job wakes it.
      co_await engine::WaitCondition{[](std::uint64_t self) {
                                       auto* jobs = reinterpret_cast<WorkerJobs*>(self);
                                       return !jobs->_jobs.empty() || jobs->State() == JobState::Complete;
                                     },
                                     reinterpret_cast<std::uint64_t>(this), true};
      continue;
    }
    _current = std::move(_jobs.front());
    _jobs.pop_front();
    _current->Start();
    if (_current->State() != JobState::Complete) {
      Job* job = _current.get();
      co_await engine::WaitUntil{[job] { return job->State() == JobState::Complete; }};
    }
    _current.reset();
  }
}

}  // namespace core
