// Cost of the runner's share of one frame with 100 scheduled actions: the update pass, the late-update
// pass and the main-thread pump (empty, and with one handed-over action).
#include <benchmark/benchmark.h>

#include <vector>

#include "core/Runner.h"

namespace {

struct Ticker {
  long ticks = 0;
  void Tick() { ++ticks; }
};

void BM_RunnerFrame(benchmark::State& state) {
  core::RunnerCore runner("_BenchRunner");
  const auto count = static_cast<std::size_t>(state.range(0));
  std::vector<Ticker> update(count), late(count);
  for (std::size_t i = 0; i < count; ++i) {
    runner.ScheduleUpdate(base::Action(&update[i], &Ticker::Tick));
    runner.ScheduleLateUpdate(base::Action(&late[i], &Ticker::Tick));
  }
  for (auto _ : state) {
    runner.UpdatePass();
    runner.LateUpdatePass();
    runner.PumpMainThread();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(2 * count));
}
BENCHMARK(BM_RunnerFrame)->Arg(100);

void BM_RunnerFrameWithHandOver(benchmark::State& state) {
  core::RunnerCore runner("_BenchRunner2");
  std::vector<Ticker> update(100);
  for (auto& t : update) runner.ScheduleUpdate(base::Action(&t, &Ticker::Tick));
  Ticker handed;
  for (auto _ : state) {
    runner.CallOnMainThread(base::Action(&handed, &Ticker::Tick));
    runner.UpdatePass();
    runner.LateUpdatePass();
    runner.PumpMainThread();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_RunnerFrameWithHandOver);

}  // namespace
