/*
 * Runs coroutines in steps on the frame loop. Each co_await passes through await_transform, which
 * records in the promise what the routine waits for; StepUpdate and StepEndOfFrame scan the slots
 * and resume the routines that are due. The scheduler owns a coroutine frame from Allocate until
 * Free, and outside code refers to it by id. The shared state has no lock, so calls must come from
 * one thread, and the frame count must advance between updates for frame-based waits to end.
 */
#include "engine/Routine.h"

#include <vector>

#include "base/Log.h"
#include "engine/Time.h"

namespace engine {
namespace {

// Tolerance for comparing accumulated frame times with wait targets (n × 1/60 in doubles).
// Waits are given in float seconds (0.1f is 1.5e-9 above 0.1), so a wait of six 1/60 s frames must
// not slip to a seventh; a microsecond is far below any frame.
constexpr double kTimeEpsilon = 1e-6;

struct Slot {
  Routine::Handle h;
  std::uint32_t generation = 1;
  const Component* owner = nullptr;
  std::uint64_t parent = 0;  // nested routines stop with their parent
  bool running = false;      // currently inside resume()
  bool stopRequested = false;
};

// Slots are reused through freeSlots and do not shrink until Clear; live counts those that hold a
// routine.
struct SchedulerState {
  std::vector<Slot> slots;
  std::vector<std::uint32_t> freeSlots;
  std::size_t live = 0;
  bool inEndPass = false;
};
SchedulerState& S() {
  static SchedulerState s;
  return s;
}

// Index 0 with generation 1 gives 0x100000001. The index is stored plus one, so that 0 can mean no
// routine.
std::uint64_t MakeId(std::uint32_t index, std::uint32_t gen) {
  return (static_cast<std::uint64_t>(gen) << 32) | (index + 1);
}
// Free raises the generation, so an id kept from an earlier user of the slot no longer matches.
// The returned pointer holds only until the slot vector grows; look it up again after running a
// routine.
Slot* Find(std::uint64_t id) {
  if (id == 0) return nullptr;
  auto& s = S();
  const std::uint32_t index = static_cast<std::uint32_t>(id & 0xFFFFFFFFu) - 1;
  if (index >= s.slots.size()) return nullptr;
  Slot& slot = s.slots[index];
  if (!slot.h || slot.generation != static_cast<std::uint32_t>(id >> 32)) return nullptr;
  return &slot;
}

void Free(std::uint64_t id);

// Resumes one routine; returns true if it finished (and was freed).
bool Resume(std::uint64_t id);

void Finish(std::uint64_t id) {
  Free(id);
  // Whoever waits on this routine continues in the same frame, as a nested routine would.
  auto& s = S();
  // Walks by index and rereads the size, because a resumed waiter may start routines and move the
  // slots.
  for (std::size_t i = 0; i < s.slots.size(); ++i) {
    Slot& other = s.slots[i];
    if (!other.h || other.running) continue;
    auto& p = other.h.promise();
    if (p.wait == RoutineWait::Routine && p.waitFor == id) {
      p.wait = RoutineWait::None;
      Resume(MakeId(static_cast<std::uint32_t>(i), other.generation));
    }
  }
}

// The slot is emptied and its generation raised before the frame is destroyed, so destructors of
// the routine's locals that call back here already find the id gone.
void Free(std::uint64_t id) {
  Slot* slot = Find(id);
  if (!slot) return;
  auto& s = S();
  Routine::Handle h = slot->h;
  slot->h = {};
  slot->owner = nullptr;
  slot->parent = 0;
  slot->stopRequested = false;
  slot->running = false;
  slot->generation++;
  s.freeSlots.push_back(static_cast<std::uint32_t>(slot - s.slots.data()));
  s.live--;
  h.destroy();
  // Nested routines die with their parent.
  for (std::size_t i = 0; i < s.slots.size(); ++i) {
    if (s.slots[i].h && s.slots[i].parent == id) {
      const std::uint64_t child = MakeId(static_cast<std::uint32_t>(i), s.slots[i].generation);
      // A nested routine that stops its own parent is still inside its step, where its frame must
      // not be destroyed; Resume frees it once the step returns.
      if (s.slots[i].running)
        s.slots[i].stopRequested = true;
      else
        Free(child);
    }
  }
}

bool Resume(std::uint64_t id) {
  Slot* slot = Find(id);
  if (!slot || slot->running) return false;
  Routine::Handle h = slot->h;
  slot->running = true;
  // Cleared before the step, so that afterwards the promise holds only what this step awaited.
  h.promise().wait = RoutineWait::None;
  h.resume();
  slot = Find(id);  // the slot vector may have grown during the step
  if (!slot) return true;
  slot->running = false;
  if (h.done() || slot->stopRequested) {
    // A stopped routine does not wake its waiters here. They go on when StepUpdate finds its id
    // gone.
    if (slot->stopRequested)
      Free(id);
    else
      Finish(id);
    return true;
  }
  // Ready compares this frame number to hold the routine until a later frame; StepEndOfFrame also
  // needs to know which pass it suspended in.
  h.promise().suspendFrame = Time::FrameCount();
  h.promise().suspendedAtEnd = S().inEndPass;
  return false;
}

// Takes over the handle. The slot reference is taken only after the vector has grown, and a reused
// slot keeps the generation that Free raised.
std::uint64_t Allocate(Routine::Handle h, const Component* owner, std::uint64_t parent) {
  auto& s = S();
  std::uint32_t index;
  if (!s.freeSlots.empty()) {
    index = s.freeSlots.back();
    s.freeSlots.pop_back();
  } else {
    index = static_cast<std::uint32_t>(s.slots.size());
    s.slots.emplace_back();
  }
  Slot& slot = s.slots[index];
  slot.h = h;
  slot.owner = owner;
  slot.parent = parent;
  slot.running = false;
  slot.stopRequested = false;
  s.live++;
  const std::uint64_t id = MakeId(index, slot.generation);
  h.promise().id = id;
  return id;
}

// A predicate that throws ends the wait (logged) rather than the frame.
bool Check(const std::function<bool()>& predicate, bool expected) {
  // An empty predicate ends the wait, for WaitUntil and WaitWhile alike.
  if (!predicate) return true;
  try {
    return predicate() == expected;
  } catch (...) {
    base::Log::CurrentException("[Routine] A wait condition failed");
    return true;
  }
}

// The frame test makes even a wait of zero seconds last until the next frame. Waiting on a routine
// has no such test, so the waiter can go on in the frame the other ended.
bool Ready(const Routine::promise_type& p, std::int64_t frame) {
  switch (p.wait) {
    case RoutineWait::None:
    case RoutineWait::NextFrame: return p.suspendFrame < frame;
    case RoutineWait::Seconds: return p.suspendFrame < frame && Time::TimeSinceStartup() + kTimeEpsilon >= p.until;
    case RoutineWait::RealSeconds:
      return p.suspendFrame < frame && Time::RealtimeSinceStartup() + kTimeEpsilon >= p.until;
    case RoutineWait::Until: return p.suspendFrame < frame && Check(p.predicate, true);
    case RoutineWait::While: return p.suspendFrame < frame && Check(p.predicate, false);
    case RoutineWait::Condition:
      return p.suspendFrame < frame && (!p.condition.done || p.condition.done(p.condition.arg));
    case RoutineWait::Routine: return Find(p.waitFor) == nullptr;
    case RoutineWait::EndOfFrame: return false;
  }
  return false;
}

}  // namespace

// The exception stays inside this routine, which then counts as done, so Resume finishes it and
// its waiters continue.
void Routine::promise_type::unhandled_exception() { base::Log::CurrentException("[Routine] A routine failed"); }

Routine::promise_type::Suspend Routine::promise_type::await_transform(NextFrame) {
  wait = RoutineWait::NextFrame;
  return {};
}
Routine::promise_type::Suspend Routine::promise_type::await_transform(EndOfFrame) {
  wait = RoutineWait::EndOfFrame;
  return {};
}
// The deadline is fixed when the wait begins: 0.5 seconds awaited at 10.0 is due at 10.5.
Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitSeconds w) {
  wait = RoutineWait::Seconds;
  until = Time::TimeSinceStartup() + w.seconds;
  return {};
}
Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitRealSeconds w) {
  wait = RoutineWait::RealSeconds;
  until = Time::RealtimeSinceStartup() + w.seconds;
  return {};
}
Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitUntil w) {
  wait = RoutineWait::Until;
  predicate = std::move(w.predicate);
  return {};
}
Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitWhile w) {
  wait = RoutineWait::While;
  predicate = std::move(w.predicate);
  return {};
}
Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitCondition w) {
  wait = RoutineWait::Condition;
  condition = w;
  return {};
}
// The child takes its first step at once, inside the parent's step. If that finishes it, the
// parent goes on without suspending; otherwise the parent waits for the child's id.
Routine::promise_type::Suspend Routine::promise_type::await_transform(Routine&& nested) {
  if (!nested.Valid()) return {true};
  Slot* self = Find(id);
  // Read before Allocate, which may move the slots. Sharing the owner lets StopAll reach the child
  // as well.
  const Component* owner = self ? self->owner : nullptr;
  Routine::Handle h = nested.Release();
  const std::uint64_t child = Allocate(h, owner, id);
  if (Resume(child)) return {true};
  wait = RoutineWait::Routine;
  waitFor = child;
  return {};
}
// Unlike a nested routine, this one gets no parent link, so stopping the waiter leaves it running.
Routine::promise_type::Suspend Routine::promise_type::await_transform(RoutineHandle handle) {
  if (!handle.IsRunning()) return {true};
  wait = RoutineWait::Routine;
  waitFor = handle.Id();
  return {};
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (_h) _h.destroy();
    _h = std::exchange(o._h, {});
  }
  return *this;
}

Routine::~Routine() {
  if (_h) _h.destroy();
}

bool RoutineHandle::IsRunning() const { return RoutineScheduler::IsRunning(*this); }
void RoutineHandle::Stop() const { RoutineScheduler::Stop(*this); }

// The first step runs before this returns, so a short routine may already be over and its handle
// no longer running.
RoutineHandle RoutineScheduler::Start(Routine routine, const Component* owner) {
  if (!routine.Valid()) return {};
  const std::uint64_t id = Allocate(routine.Release(), owner, 0);
  Resume(id);
  return RoutineHandle(id);
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  Slot* slot = Find(handle.Id());
  if (!slot) return;
  if (slot->running)
    slot->stopRequested = true;  // freed when its step returns
  else
    Free(handle.Id());
}

void RoutineScheduler::StopAll(const Component* owner) {
  // Routines without an owner store null, so a null argument would otherwise stop all of them.
  if (!owner) return;
  auto& s = S();
  for (std::size_t i = 0; i < s.slots.size(); ++i) {
    Slot& slot = s.slots[i];
    if (slot.h && slot.owner == owner) Stop(RoutineHandle(MakeId(static_cast<std::uint32_t>(i), slot.generation)));
  }
}

// A routine asked to stop counts as ended although its slot lives until the step returns.
bool RoutineScheduler::IsRunning(RoutineHandle handle) {
  Slot* slot = Find(handle.Id());
  return slot && !slot->stopRequested;
}

std::size_t RoutineScheduler::RunningCount() { return S().live; }

// Gives the real seconds the loop may sleep, at most cap. Predicates can't announce a change, so
// they limit the sleep to pollSeconds.
double RoutineScheduler::SecondsUntilDue(double cap, double pollSeconds) {
  double due = cap;
  for (const Slot& slot : S().slots) {
    if (!slot.h || slot.stopRequested) continue;
    const Routine::promise_type& p = slot.h.promise();
    switch (p.wait) {
      case RoutineWait::Seconds: {
        const double scale = Time::TimeScale();
        // Scaled time left becomes real time: 1 second at scale 0.5 takes 2. At scale 0 the wait
        // can't come due, so it sets no limit.
        if (scale > 0) due = std::min(due, (p.until - Time::TimeSinceStartup()) / scale);
        break;
      }
      case RoutineWait::RealSeconds: due = std::min(due, p.until - Time::RealtimeSinceStartup()); break;
      case RoutineWait::Routine: break;  // the awaited routine has a slot of its own
      case RoutineWait::Condition:
        if (!p.condition.wakesLoop) due = std::min(due, pollSeconds);
        break;
      case RoutineWait::Until:
      case RoutineWait::While: due = std::min(due, pollSeconds); break;
      case RoutineWait::EndOfFrame: break;  // a pump: whoever queues work for it wakes the loop (see the header)
      case RoutineWait::None:
      case RoutineWait::NextFrame: return 0;
    }
  }
  // Overdue waits give negative values, which become 0.
  return std::max(0.0, due);
}

void RoutineScheduler::StepUpdate() {
  auto& s = S();
  const std::int64_t frame = Time::FrameCount();
  // Slots added during the pass wait for the next one. The references below must not be used after
  // Resume, which may move the slots.
  const std::size_t n = s.slots.size();
  for (std::size_t i = 0; i < n; ++i) {
    Slot& slot = s.slots[i];
    if (!slot.h || slot.running || slot.stopRequested) continue;
    auto& p = slot.h.promise();
    if (p.wait == RoutineWait::EndOfFrame) continue;
    if (Ready(p, frame)) Resume(MakeId(static_cast<std::uint32_t>(i), slot.generation));
  }
}

void RoutineScheduler::StepEndOfFrame() {
  auto& s = S();
  const std::int64_t frame = Time::FrameCount();
  s.inEndPass = true;
  const std::size_t n = s.slots.size();
  for (std::size_t i = 0; i < n; ++i) {
    Slot& slot = s.slots[i];
    if (!slot.h || slot.running || slot.stopRequested) continue;
    auto& p = slot.h.promise();
    if (p.wait != RoutineWait::EndOfFrame) continue;
    // Without this, a routine looping on EndOfFrame could run twice in one frame. One that began
    // waiting during StepUpdate has suspendedAtEnd false and still runs in this pass.
    if (p.suspendFrame == frame && p.suspendedAtEnd) continue;  // waited again during this pass
    Resume(MakeId(static_cast<std::uint32_t>(i), slot.generation));
  }
  s.inEndPass = false;
}

// Destroys every frame outright without resuming waiters, so it must not be called from inside a
// routine's step.
void RoutineScheduler::Clear() {
  auto& s = S();
  for (auto& slot : s.slots) {
    if (slot.h) slot.h.destroy();
  }
  s.slots.clear();
  s.freeSlots.clear();
  s.live = 0;
  s.inEndPass = false;
}

}  // namespace engine
