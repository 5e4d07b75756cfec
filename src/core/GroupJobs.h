#pragma once
// Jobs made of jobs. A group weighs what its children weigh, and its progress is the weighted mean of
// its children's, so a tree of groups reports one honest bar.
//
//   auto boot = std::make_unique<core::SequenceJobs>();
//   boot->Add(std::make_unique<ConsentJob>(), std::make_unique<GameDataJob>());
//   auto& loaders = boot->Emplace<core::ParallelJobs>();
//   loaders.Add(std::make_unique<PopupSystemJob>(), std::make_unique<LevelTablesJob>());
//   boot->Start();
//
// A sequence starts each child after the previous one completed (in the same frame when it completed
// inside Start); a parallel group starts all children in one step and completes at the first frame
// check after all of them did, never inside its own Start. The group owns its children.
#include <memory>
#include <utility>
#include <vector>

#include "core/CoroutineJob.h"

namespace core {

class BaseGroupJob : public CoroutineJob {
 public:
  float Weight() const override;

  template <class... J>
  void Add(std::unique_ptr<J>... jobs) {
    (AddJob(std::move(jobs)), ...);
  }
  virtual void Add(std::vector<std::unique_ptr<Job>> jobs);

  // Makes a child in place and returns it.
  template <class J, class... A>
  J& Emplace(A&&... args) {
    auto job = std::make_unique<J>(std::forward<A>(args)...);
    J& ref = *job;
    AddJob(std::move(job));
    return ref;
  }

  std::size_t Count() const { return _jobs.size(); }
  Job& At(std::size_t index) const { return *_jobs.at(index); }

 protected:
  virtual void AddJob(std::unique_ptr<Job> job);
  virtual void OnProgressUpdated(Job& job, float value);
  base::Delegate<void(Job&, float)> ProgressListener() { return {this, &BaseGroupJob::OnProgressUpdated}; }

  std::vector<std::unique_ptr<Job>> _jobs;
};

class SequenceJobs : public BaseGroupJob {
 public:
  SequenceJobs() = default;
  explicit SequenceJobs(std::vector<std::unique_ptr<Job>> jobs) { Add(std::move(jobs)); }

 protected:
  engine::Routine ExecuteCoroutine() override;
};

class ParallelJobs : public BaseGroupJob {
 public:
  ParallelJobs() = default;
  explicit ParallelJobs(std::vector<std::unique_ptr<Job>> jobs) { Add(std::move(jobs)); }

 protected:
  engine::Routine ExecuteCoroutine() override;
};

}  // namespace core
