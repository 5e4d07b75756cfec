/*
 * Runs child jobs one after another or side by side and folds their progress into the group's own.
 * While a child runs, the group listens to its OnProgressed, and each report makes the group
 * recompute the mean over all children.
 */
#include "core/GroupJobs.h"

namespace core {

float BaseGroupJob::Weight() const {
  float total = 0.0f;
  for (const auto& job : _jobs) total += job->Weight();
  return total;
}

void BaseGroupJob::Add(std::vector<std::unique_ptr<Job>> jobs) {
  for (auto& job : jobs) AddJob(std::move(job));
}

void BaseGroupJob::AddJob(std::unique_ptr<Job> job) {
  if (job) _jobs.push_back(std::move(job));
}

void BaseGroupJob::OnProgressUpdated(Job&, float) {
  float done = 0.0f;
  float total = 0.0f;
  // With weights 1 and 3, the first child done and the second at 0.5, this gives (1 + 1.5) / 4 =
  // 0.625.
  for (const auto& job : _jobs) {
    const float weight = job->Weight();
    done += job->Progress() * weight;
    total += weight;
  }
  // Children that weigh nothing (empty groups) give no measure of progress.
  if (total > 0.0f) SetProgress(done / total);
}

engine::Routine SequenceJobs::ExecuteCoroutine() {
  for (std::size_t i = 0; i < _jobs.size(); ++i) {
    Job& job = *_jobs[i];
    const auto listener = ProgressListener();
    // Bound before Start, so that progress reported inside Start is counted too.
    job.OnProgressed.Add(listener);
    job.Start();
    // Waiting only when needed lets a chain of immediate jobs finish within one frame.
    if (job.State() != JobState::Complete) {
      co_await engine::WaitUntil{[&job] { return job.State() == JobState::Complete; }};
    }
    job.OnProgressed.Remove(listener);
  }
}

engine::Routine ParallelJobs::ExecuteCoroutine() {
  const auto listener = ProgressListener();
  for (std::size_t i = 0; i < _jobs.size(); ++i) {
    _jobs[i]->OnProgressed.Add(listener);
    _jobs[i]->Start();
  }
  // Always yields, so the group never completes inside its own Start.
  co_await engine::NextFrame{};
  while (true) {
    bool all = true;
    for (const auto& job : _jobs) all = all && job->State() == JobState::Complete;
    if (all) break;
    co_await engine::NextFrame{};
  }
  for (const auto& job : _jobs) job->OnProgressed.Remove(listener);
}

}  // namespace core
