#pragma once
// Frame-stepped routines: C++20 coroutines resumed by the frame loop.
//
//   engine::Routine Blink(engine::Node* n) {
//     for (;;) { n->SetActive(!n->ActiveSelf()); co_await engine::WaitSeconds{0.5}; }
//   }
//   component->StartRoutine(Blink(node));
//
// Starting a routine runs its first step at once. Waits resume in the update phase after the
// components' Update, except EndOfFrame, which resumes after the frame is drawn. A routine is a
// plain coroutine function: pass what it needs as parameters (captures of a coroutine lambda die with
// the lambda object).
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

class Component;

// Identifies a started routine; stays valid (and reports "not running") after the routine ends.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::uint64_t id) : _id(id) {}
  bool IsRunning() const;
  void Stop() const;
  std::uint64_t Id() const { return _id; }
  explicit operator bool() const { return _id != 0; }
  friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;

 private:
  std::uint64_t _id = 0;
};

// Awaitables.
struct NextFrame {};
struct EndOfFrame {};
struct WaitSeconds {  // game time, scaled by Time::TimeScale()
  double seconds = 0;
};
struct WaitRealSeconds {  // unscaled time
  double seconds = 0;
};
struct WaitUntil {  // checked once per frame, from the next frame on
  std::function<bool()> predicate;
};
struct WaitWhile {
  std::function<bool()> predicate;
};
// A wait that allocates nothing: resumes once done(arg) is true. Tweens use it for their end.
struct WaitCondition {
  bool (*done)(std::uint64_t) = nullptr;
  std::uint64_t arg = 0;
  // Whatever makes done true also wakes an idle window (platform::WakeEventLoop), so the loop need
  // not poll it.
  bool wakesLoop = false;
};

enum class RoutineWait : std::uint8_t {
  None,
  NextFrame,
  Seconds,
  RealSeconds,
  Until,
  While,
  Condition,
  EndOfFrame,
  Routine
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    RoutineWait wait = RoutineWait::None;
    double until = 0;
    std::function<bool()> predicate;
    WaitCondition condition;
    std::uint64_t waitFor = 0;      // routine id awaited
    std::uint64_t id = 0;           // set when started
    std::int64_t suspendFrame = 0;  // frame in which it last suspended
    bool suspendedAtEnd = false;    // suspended during the end-of-frame pass

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    struct Suspend {
      bool ready = false;
      bool await_ready() const noexcept { return ready; }
      void await_suspend(Handle) const noexcept {}
      void await_resume() const noexcept {}
    };
    Suspend await_transform(NextFrame);
    Suspend await_transform(EndOfFrame);
    Suspend await_transform(WaitSeconds w);
    Suspend await_transform(WaitRealSeconds w);
    Suspend await_transform(WaitUntil w);
    Suspend await_transform(WaitWhile w);
    Suspend await_transform(WaitCondition w);
    // Runs the nested routine at once (stopped together with this one) and waits for its end.
    Suspend await_transform(Routine&& nested);
    Suspend await_transform(RoutineHandle h);
  };

  Routine() = default;
  Routine(Routine&& o) noexcept : _h(std::exchange(o._h, {})) {}
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();
  bool Valid() const { return static_cast<bool>(_h); }
  Handle Release() { return std::exchange(_h, {}); }

 private:
  explicit Routine(Handle h) : _h(h) {}
  Handle _h;
};

// The scheduler behind Component::StartRoutine; the frame loop drives it.
class RoutineScheduler {
 public:
  // owner may be null (a routine of no object); routines of an owner stop when its node is deactivated
  // or the owner destroyed.
  static RoutineHandle Start(Routine routine, const Component* owner);
  static void Stop(RoutineHandle handle);
  static void StopAll(const Component* owner);
  static bool IsRunning(RoutineHandle handle);
  static std::size_t RunningCount();
  // How long the loop may sleep before a routine is due, at most `cap`: timed waits give their
  // remaining time, predicates `pollSeconds`, and a routine due next frame 0. End-of-frame waits
  // do not count: they pump work other threads queue, and queuing wakes the loop.
  static double SecondsUntilDue(double cap, double pollSeconds);

  // Frame loop.
  static void StepUpdate();      // every wait except EndOfFrame
  static void StepEndOfFrame();  // routines waiting for the end of the frame
  static void Clear();           // destroys every routine (application shutdown, tests)
};

}  // namespace engine
