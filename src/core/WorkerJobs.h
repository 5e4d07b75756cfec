#pragma once
// Runs queued jobs one at a time, oldest first, for as long as it lives (the popup system's show and
// hide operations). An idle worker checks its queue once per frame. Stop() completes the worker and
// drops the queue; a job already running is left to finish. Finished jobs are released.
#include <deque>
#include <memory>

#include "core/CoroutineJob.h"

namespace core {

class WorkerJobs : public CoroutineJob {
 public:
  WorkerJobs() = default;

  Job& Enqueue(std::unique_ptr<Job> job);
  // Wraps the routine in a CoroutineJob.
  Job& Enqueue(engine::Routine routine);
  Job& Enqueue(CoroutineJob::RoutineFactory factory);
  void Stop();

  std::size_t QueuedCount() const { return _jobs.size(); }
  // The job being run, or nullptr.
  Job* Current() const { return _current.get(); }

 protected:
  engine::Routine ExecuteCoroutine() override;

 private:
  std::deque<std::unique_ptr<Job>> _jobs;
  std::unique_ptr<Job> _current;
};

}  // namespace core
