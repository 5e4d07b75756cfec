// Emitting and the runner's per-frame passes must not allocate. This file replaces the global
// allocation functions of the test program with ones that count, on the calling thread only, while
// counting is switched on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "core/Runner.h"
#include "core/SignalHub.h"

namespace {

// Each replaced operator new ends in CountedAlloc, which raises a thread-local counter while a
// CountAllocations object is alive; the operator delete overloads hand their block to std::free.
// The zero-allocation tests first bring their lists to working size and then open a scope around
// just the calls under measurement. One further test allocates on purpose, so that a count of zero
// elsewhere means something.
thread_local bool tCounting = false;
thread_local long tAllocations = 0;

void* CountedAlloc(std::size_t size, std::size_t align) {
  if (tCounting) ++tAllocations;
  // malloc(0) may return null, which the check below would take for exhausted memory, while
  // operator new has to give a non-null pointer even for size 0.
  if (size == 0) size = 1;
  // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up: 100
  // bytes at alignment 64 become (100 + 63) / 64 * 64 = 128. The unaligned forms pass align 0 and
  // so take the malloc branch.
  void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (size + align - 1) / align * align)
                                              : std::malloc(size);
  if (!p) throw std::bad_alloc();
  return p;
}

// Counts allocations made on this thread while it lives.
class CountAllocations {
 public:
  // Starts again from zero, so scopes must not be nested: an inner one would wipe the outer count,
  // and its destructor would stop counting for both.
  CountAllocations() {
    tAllocations = 0;
    tCounting = true;
  }
  ~CountAllocations() { tCounting = false; }
  long Count() const { return tAllocations; }
};

}  // namespace

void* operator new(std::size_t size) { return CountedAlloc(size, 0); }
void* operator new[](std::size_t size) { return CountedAlloc(size, 0); }
void* operator new(std::size_t size, std::align_val_t a) { return CountedAlloc(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return CountedAlloc(size, static_cast<std::size_t>(a)); }
// The nothrow form has to report failure as null. The bad_alloc from CountedAlloc is caught here
// because an exception leaving a noexcept function ends the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedAlloc(size, 0);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedAlloc(size, 0);
  } catch (...) {
    return nullptr;
  }
}
// Blocks from malloc and from aligned_alloc are both released with std::free, so the size and
// alignment arguments of the overloads below can be ignored.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace core {
namespace {

struct AllocSignal {
  int value = 0;
};
struct AllocOnceSignal {};

struct Listener {
  int total = 0;
  void On(const AllocSignal& s) { total += s.value; }
  void OnBatch(const std::vector<AllocSignal>& batch) { total += static_cast<int>(batch.size()); }
  void Tick() { ++total; }
};

int gFreeCalls = 0;
void FreeListener(const AllocSignal&) { ++gFreeCalls; }

TEST(Allocation, CountingAllocatorSeesAllocations) {
  CountAllocations count;
  auto* p = new std::vector<int>(100);
  delete p;
  // At least two: the vector object itself and its buffer of 100 ints.
  EXPECT_GE(count.Count(), 2);
}

TEST(Allocation, EmitWithDirectOnceAndBatchedListenersAllocatesNothing) {
  Listener a, b, batched;
  int captured = 0;
  Connections connections;
  connections += SignalHub::Bind<AllocSignal>(&a, &Listener::On);
  connections += SignalHub::Bind<AllocSignal>(&FreeListener);
  connections += SignalHub::Bind<AllocSignal>(&b, [&captured](const AllocSignal& s) { captured += s.value; });
  connections += SignalHub::BindIndirect<AllocSignal>(&batched, &Listener::OnBatch);
  // One warm-up frame lets the pending list reach the size a frame of emits needs.
  for (int i = 0; i < 16; ++i) SignalHub::Emit(AllocSignal{1});
  // Delivers the 16 warm-up records, so the pending list is empty again, with its capacity grown,
  // before counting starts.
  Runner::Core().LateUpdatePass();
  batched.total = 0;

  long emitAllocations = 0;
  {
    CountAllocations count;
    for (int i = 0; i < 16; ++i) SignalHub::Emit(AllocSignal{2});
    emitAllocations = count.Count();
  }
  EXPECT_EQ(emitAllocations, 0);
  // Two rounds arrived: 16 records of value 1 and 16 of value 2, which makes 16 + 32 = 48.
  EXPECT_EQ(a.total, 16 + 32);
  EXPECT_EQ(captured, 16 + 32);

  long dispatchAllocations = 0;
  {
    CountAllocations count;
    Runner::Core().LateUpdatePass();
    dispatchAllocations = count.Count();
  }
  EXPECT_EQ(dispatchAllocations, 0);
  // OnBatch adds the number of records and not their values, so 16 records of value 2 count as 16.
  EXPECT_EQ(batched.total, 16);

  int onceCalls = 0;
  connections +=
      SignalHub::BindOnce<AllocOnceSignal>(&onceCalls, [&onceCalls](const AllocOnceSignal&) { ++onceCalls; });
  {
    CountAllocations count;
    // Binding took place before the scope opened, so delivery alone is counted. The first Emit
    // calls the listener, the second finds it gone.
    SignalHub::Emit(AllocOnceSignal{});
    SignalHub::Emit(AllocOnceSignal{});
    EXPECT_EQ(count.Count(), 0);
  }
  EXPECT_EQ(onceCalls, 1);
}

TEST(Allocation, RunnerPassesAllocateNothing) {
  RunnerCore runner("_AllocRunner");
  // Sized once and not grown afterwards: the scheduled actions hold pointers to the elements,
  // which a reallocation would leave dangling.
  std::vector<Listener> targets(100);
  for (auto& t : targets) {
    runner.ScheduleUpdate(base::Action(&t, &Listener::Tick));
    runner.ScheduleLateUpdate(base::Action(&t, &Listener::Tick));
  }
  runner.CallOnMainThread([] {});
  runner.PumpMainThread();  // the queue keeps its capacity

  long allocations = 0;
  {
    CountAllocations count;
    for (int frame = 0; frame < 10; ++frame) {
      runner.UpdatePass();
      runner.LateUpdatePass();
      runner.PumpMainThread();
    }
    allocations = count.Count();
  }
  EXPECT_EQ(allocations, 0);
  // Ten frames with one update tick and one late update tick each give 10 * 2 = 20. Checking both
  // ends of the vector shows that a pass covers the whole list.
  EXPECT_EQ(targets.front().total, 20);
  EXPECT_EQ(targets.back().total, 20);
}

}  // namespace
}  // namespace core
