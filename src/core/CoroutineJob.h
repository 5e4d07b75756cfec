#pragma once
// A job whose work is a frame-stepped routine on the runner; complete when the routine ends.
//
//   class FadeJob : public core::CoroutineJob {
//    protected:
//     engine::Routine ExecuteCoroutine() override {
//       co_await engine::WaitSeconds{0.25f};
//     }
//   };
//   core::CoroutineJob wait([]() -> engine::Routine { co_await engine::WaitSeconds{1}; });
//
// A factory may be a coroutine lambda with captures: the job keeps the lambda alive while its routine
// runs. The routine's first step runs inside Start. Another routine waits for the job with
// `co_await job.StartAndWait();`. Destroying a job stops its routine.
#include <functional>
#include <optional>

#include "core/Job.h"
#include "engine/Routine.h"

namespace core {

class CoroutineJob : public Job {
 public:
  using RoutineFactory = std::function<engine::Routine()>;

  CoroutineJob() = default;
  // The routine made by `factory` when the job executes.
  explicit CoroutineJob(RoutineFactory factory) : _factory(std::move(factory)) {}
  // A routine made already (not yet started).
  explicit CoroutineJob(engine::Routine routine) : _func(std::move(routine)) {}
  ~CoroutineJob() override;

  bool CompleteAfterExecution() const override { return false; }

  // Start(), then the handle of the job's routine to wait on.
  engine::RoutineHandle StartAndWait();
  const engine::RoutineHandle& Handle() const { return _coroutine; }

 protected:
  void Execute() override;
  // The job's routine when none was given; the base one ends at once.
  virtual engine::Routine ExecuteCoroutine();

 private:
  engine::Routine Wrapper();

  RoutineFactory _factory;
  std::optional<engine::Routine> _func;
  engine::RoutineHandle _coroutine;
};

}  // namespace core
