// Cost of one emit with 1, 10 and 100 direct listeners, and of one emit plus its share of a batched
// delivery.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/Runner.h"
#include "core/SignalHub.h"

namespace {

struct BenchSignal {
  int value = 0;
};
struct BenchBatchedSignal {
  int value = 0;
};

struct Receiver {
  long total = 0;
  void On(const BenchSignal& s) { total += s.value; }
  void OnBatch(const std::vector<BenchBatchedSignal>& batch) { total += static_cast<long>(batch.size()); }
};

void BM_EmitDirect(benchmark::State& state) {
  std::vector<Receiver> receivers(static_cast<std::size_t>(state.range(0)));
  base::Connections connections;
  for (auto& r : receivers) connections += core::SignalHub::Bind<BenchSignal>(&r, &Receiver::On);
  for (auto _ : state) {
    core::SignalHub::Emit(BenchSignal{1});
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EmitDirect)->Arg(1)->Arg(10)->Arg(100);

// 30 emits (a long drag) then the frame's late-update delivery to 3 batched listeners.
void BM_EmitBatchedFrame(benchmark::State& state) {
  std::vector<Receiver> receivers(3);
  base::Connections connections;
  for (auto& r : receivers) connections += core::SignalHub::BindIndirect<BenchBatchedSignal>(&r, &Receiver::OnBatch);
  for (auto _ : state) {
    for (int i = 0; i < 30; ++i) core::SignalHub::Emit(BenchBatchedSignal{i});
    core::SignalProxyIndirect<BenchBatchedSignal>::Instance().Dispatch();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_EmitBatchedFrame);

}  // namespace
