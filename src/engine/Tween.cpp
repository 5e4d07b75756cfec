/*
 * Runs tweens and sequences, which live in reusable slots while the handles carry only an id that
 * Find checks at each use. Update visits the top-level slots once per frame and passes each to
 * GotoAny, which reads the start value, plays the loop ends passed, sets the new value and calls
 * back; a sequence moves its own children the same way. Callbacks may kill or create tweens in the
 * middle of this, so a tween is looked up again after a callback before it is used further. Slots
 * killed during Update are emptied after its loop.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "base/Log.h"
#include "engine/CanvasGroup.h"
#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Motion.h"
#include "engine/Time.h"

namespace engine {
namespace {

// Frame times are sums of float steps; boundaries within this are treated as reached.
constexpr float kTimeEpsilon = 1e-5f;

// Holds either a tween's id or a callback; at is the start in seconds on the sequence's own
// timeline, and fired keeps a callback to one run per loop.
struct SeqItem {
  float at = 0;
  std::uint64_t tween = 0;
  std::function<void()> callback;
  bool fired = false;
};

// A tween of a node's or component's property: everything it needs lives in the slot, so making
// one allocates nothing (std::function's small buffer is too small for a checked reference, a
// getter, a setter and two values). Values are up to four floats (float, Vec2, Color).
struct PropertyTrack {
  using Step = void (*)(PropertyTrack&, bool capture, float eased, int loop);
  // Null marks a tween that uses capture and apply instead. Otherwise it is the StepTrack instance
  // that knows the object's and the value's type.
  Step step = nullptr;
  std::uint64_t id = 0;  // the node's or component's instance id: the object is gone when it is
  // Used only after a lookup of id has shown that the object still exists.
  void* object = nullptr;
  void* get = nullptr;  // captureless functions, cast back by step
  void* set = nullptr;
  float start[4] = {}, end[4] = {};
};

// One slot, serving as a tween or as a sequence. The slot outlives the tween; alive and generation
// together tell whether an id still means this occupant.
struct TweenData {
  // Raised at each kill and left alone by ResetForReuse, so handles to an earlier occupant no
  // longer match.
  std::uint32_t generation = 1;
  bool alive = false;
  bool isSequence = false;
  // The sequence that drives this tween, or 0 for one that Update drives itself.
  std::uint64_t parent = 0;
  // duration is one loop without the delay, and the delay runs once, before the first loop.
  float delay = 0, duration = 0;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  float overshoot = kDefaultOvershoot;
  bool unscaled = false;
  // Only compared as an address, never followed, so it may outlive what it points to.
  const void* target = nullptr;
  std::uint64_t link = 0;
  bool autoKill = true;
  bool ambient = false;
  bool paused = false;
  bool started = false;
  bool complete = false;
  std::int64_t createdFrame = 0;
  // Seconds since creation on the tween's own clock, delay included.
  double elapsed = 0;
  int lastLoop = 0;  // the loop being played: the ends of the ones before it were called back
  std::function<void()> capture;
  std::function<void(float eased, int loop)> apply;
  PropertyTrack track;
  std::function<void()> onStart, onUpdate, onStep, onComplete, onKill;
  std::vector<SeqItem> items;
  // Length of one loop of the sequence, with intervals at its end that no item covers.
  float seqDuration = 0;
  // Where the last appended tween starts, which is where Join puts its tween.
  float lastAppendAt = 0;

  // Clearing the functions also frees what they captured. Of the track only step needs clearing,
  // as the rest is read only through it.
  void ResetForReuse() {
    alive = false;
    isSequence = false;
    parent = 0;
    delay = duration = 0;
    loops = 1;
    loopType = LoopType::Restart;
    ease = Ease::OutQuad;
    overshoot = kDefaultOvershoot;
    unscaled = false;
    target = nullptr;
    link = 0;
    autoKill = true;
    ambient = false;
    paused = started = complete = false;
    elapsed = 0;
    lastLoop = 0;
    capture = nullptr;
    apply = nullptr;
    track.step = nullptr;
    onStart = onUpdate = onStep = onComplete = onKill = nullptr;
    items.clear();
    seqDuration = lastAppendAt = 0;
  }
};

// Slots are held by pointer, so a TweenData* stays valid when a callback starts a tween and the
// vector grows. Slots are reused and never removed.
struct Manager {
  std::vector<std::unique_ptr<TweenData>> slots;
  std::vector<std::uint32_t> freeSlots;
  std::vector<std::uint32_t> pendingFree;  // killed, released outside callbacks
  int depth = 0;                           // inside Update
};
Manager& M() {
  static Manager m;
  return m;
}

// The generation fills the upper half and index + 1 the lower, so 0 is never a tween: slot 0 in
// generation 1 is 0x100000001.
std::uint64_t MakeId(std::uint32_t index, std::uint32_t gen) {
  return (static_cast<std::uint64_t>(gen) << 32) | (index + 1);
}

// Null for 0, for a killed tween and for a slot that has been given to another one since.
TweenData* Find(std::uint64_t id) {
  if (id == 0) return nullptr;
  auto& m = M();
  const std::uint32_t index = static_cast<std::uint32_t>(id & 0xFFFFFFFFu) - 1;
  if (index >= m.slots.size()) return nullptr;
  TweenData* t = m.slots[index].get();
  return t->alive && t->generation == static_cast<std::uint32_t>(id >> 32) ? t : nullptr;
}

void ReleasePending() {
  auto& m = M();
  // A callback may kill the tween it belongs to; emptying the slot then would destroy the function
  // while it runs.
  if (m.depth > 0) return;
  for (std::uint32_t index : m.pendingFree) {
    m.slots[index]->ResetForReuse();
    m.freeSlots.push_back(index);
  }
  m.pendingFree.clear();
}

// The rest of the slot is at its defaults here, either new or cleared by ReleasePending.
std::uint64_t Allocate() {
  auto& m = M();
  std::uint32_t index;
  if (!m.freeSlots.empty()) {
    index = m.freeSlots.back();
    m.freeSlots.pop_back();
  } else {
    index = static_cast<std::uint32_t>(m.slots.size());
    m.slots.push_back(std::make_unique<TweenData>());
  }
  TweenData& t = *m.slots[index];
  t.alive = true;
  t.createdFrame = Time::FrameCount();
  return MakeId(index, t.generation);
}

template <class F>
void Call(const F& f, const char* what) {
  if (!f) return;
  // An exception ends here and is logged, so one failing callback does not stop the other tweens
  // of the frame.
  try {
    f();
  } catch (...) {
    base::Log::CurrentException(std::string("[Tween] ") + what);
  }
}

void KillId(std::uint64_t id, bool callOnKill);

// Seconds from creation to the end: a delay of 0.5 and three loops of 2 make 6.5. An endless tween
// counts as one loop.
float FullDuration(const TweenData& t) {
  const float one = t.isSequence ? t.seqDuration : t.duration;
  const int loops = t.loops < 0 ? 1 : t.loops;
  return t.delay + one * static_cast<float>(loops);
}

bool IsLinkDead(const TweenData& t) { return t.link != 0 && detail::LookupObject(t.link) == nullptr; }

void GotoAny(std::uint64_t id, double elapsed);

// Where a run stands: the loop being played, seconds into it, and whether the last loop has ended.
struct LoopPosition {
  int loop = 0;
  float in = 0;
  bool done = false;
};

// With three loops of 2 seconds, 4.5 is loop 2 at 0.5, and 6 is loop 2 at 2 and done. A boundary
// between loops belongs to the next one, so 2 is loop 1 at 0.
LoopPosition Locate(const TweenData& t, float local) {
  const float one = t.isSequence ? t.seqDuration : t.duration;
  LoopPosition at;
  at.in = one;
  // Nothing to divide by: a run of zero length is at once at the end of its last loop, while an
  // endless one stays in loop 0 and is never done.
  if (one <= 0) {
    at.loop = t.loops < 0 ? 0 : std::max(0, t.loops - 1);
    at.done = t.loops >= 0;
    return at;
  }
  const double total = t.loops < 0 ? std::numeric_limits<double>::infinity() : double(one) * t.loops;
  if (local >= total - kTimeEpsilon) {
    at.loop = t.loops - 1;
    at.done = true;
  } else {
    at.loop = static_cast<int>(std::floor(local / one));
    at.in = local - at.loop * one;
  }
  return at;
}

// A tween's value, or a sequence's items, at `pos` seconds into a loop. False once the tween is gone.
bool PlayTween(std::uint64_t id, TweenData*& t, int loop, float pos) {
  // Zero length goes straight to the end value.
  const float p = t->duration <= 0 ? 1 : pos / t->duration;
  // Mirrored before easing, so the way back retraces the same curve: a quarter into an odd yoyo
  // loop is 0.75.
  const float dirP = t->loopType == LoopType::Yoyo && (loop % 2) == 1 ? 1 - p : p;
  const float eased = Evaluate(t->ease, dirP, t->overshoot);
  try {
    // The value is start + (end - start) × (loop + eased), so only Incremental passes its loop on:
    // from 10 to 15, loop 2 at 0.4 gives 22.
    const int applyLoop = t->loopType == LoopType::Incremental ? loop : 0;
    if (t->track.step)
      t->track.step(t->track, false, eased, applyLoop);
    else if (t->apply)
      t->apply(eased, applyLoop);
  } catch (...) {
    base::Log::CurrentException("[Tween] Setting the value failed");
    // A setter that throws would throw again each frame, so its tween ends, without OnKill.
    KillId(id, false);
    return false;
  }
  return true;
}

// Brings the items to pos on the sequence's timeline. Children already past their end are set to
// it again, so where two share a property the later one in the list that has started wins.
bool PlaySequence(std::uint64_t id, TweenData*& t, float pos, bool forward) {
  // Items are visited in order so a later tween captures the value an earlier one left.
  for (std::size_t i = 0; i < t->items.size(); ++i) {
    SeqItem& item = t->items[i];
    if (item.callback) {
      // Callbacks run on the way forward only; a yoyo's way back passes them silently.
      if (forward && !item.fired && pos + kTimeEpsilon >= item.at) {
        item.fired = true;
        // Copied because the callback may add items to this sequence, which can move the list.
        auto cb = item.callback;
        Call(cb, "sequence callback");
        if (!(t = Find(id))) return false;
      }
      continue;
    }
    TweenData* child = Find(item.tween);
    if (!child) continue;
    const float childLocal = pos - item.at;
    // A child is left alone until its time comes, as its first visit fixes its start value.
    if (childLocal < 0 && !child->started) continue;
    // Held within the child's own run: a child of 2 seconds starting at 1 gets 2, not 4, when pos
    // is 5. Once started it goes back no further than its delay, because GotoAny sets no value
    // before that.
    GotoAny(item.tween, std::clamp(childLocal, child->started ? child->delay : 0.0f, FullDuration(*child)));
    if (!(t = Find(id))) return false;
  }
  return true;
}

bool IsBackward(const TweenData& t, int loop) { return t.loopType == LoopType::Yoyo && (loop % 2) == 1; }

// A backward loop plays the timeline from its end: 1 second into it, a sequence of 3 seconds
// stands at 2.
bool PlayAt(std::uint64_t id, TweenData*& t, int loop, float in) {
  if (!t->isSequence) return PlayTween(id, t, loop, in);
  const bool backward = IsBackward(*t, loop);
  return PlaySequence(id, t, backward ? t->seqDuration - in : in, !backward);
}

// A loop has ended: a sequence plays out its items and rewinds them for the next loop.
bool EndLoop(std::uint64_t id, TweenData*& t) {
  // Playing to the loop's far end first means that items a long frame would have jumped over still
  // happen.
  if (t->isSequence) {
    const bool backward = IsBackward(*t, t->lastLoop);
    if (!PlaySequence(id, t, backward ? 0 : t->seqDuration, !backward)) return false;
    // Lets callbacks and the children's loop ends and completion happen again in the next loop.
    // started stays set, so each child keeps the start value it first read.
    for (auto& item : t->items) {
      item.fired = false;
      if (TweenData* child = Find(item.tween)) {
        child->complete = false;
        child->lastLoop = 0;
      }
    }
  }
  // Counted before the callback runs; GotoAny's loop over passed ends relies on it to move on.
  t->lastLoop++;
  Call(t->onStep, "OnStepComplete");
  return (t = Find(id)) != nullptr;
}

// The one way a run completes: the last loop's step callback (unless that loop's end was already
// counted), then OnComplete.
void Finish(std::uint64_t id, TweenData* t, bool endsLoop) {
  if (t->complete) return;
  // Set before the callbacks, so a Complete called from one of them returns at once.
  t->complete = true;
  if (endsLoop) {
    Call(t->onStep, "OnStepComplete");
    if (!(t = Find(id))) return;
  }
  Call(t->onComplete, "OnComplete");
}

// A finished top-level tween goes unless it was asked to stay for a Restart.
void KillIfFinished(std::uint64_t id) {
  const TweenData* t = Find(id);
  // Children stay even when finished, since their sequence may play them again; they go when it is
  // killed.
  if (t && t->complete && t->autoKill && t->parent == 0) KillId(id, true);
}

// Moves a tween or a sequence to `elapsed` seconds after its creation (delay included) and applies
// its value, calling back every loop end passed on the way.
void GotoAny(std::uint64_t id, double elapsed) {
  TweenData* t = Find(id);
  if (!t) return;
  t->elapsed = elapsed;
  // During the delay only the clock moves; nothing is read, set or called back.
  if (elapsed + kTimeEpsilon < t->delay) return;
  const float local = static_cast<float>(std::max(0.0, elapsed - t->delay));
  // The start value is read once, when the delay has passed, so the tween sets out from what the
  // property holds then and not at creation.
  if (!t->started) {
    t->started = true;
    try {
      if (t->track.step)
        t->track.step(t->track, true, 0, 0);
      else if (t->capture)
        t->capture();
    } catch (...) {
      base::Log::CurrentException("[Tween] Reading the start value failed");
      KillId(id, false);
      return;
    }
    Call(t->onStart, "OnStart");
    if (!(t = Find(id))) return;
  }
  const LoopPosition at = Locate(*t, local);
  // A jump from 0.5 to 3.2 in loops of 1 second ends loops 0, 1 and 2 before loop 3 is played.
  // Moving back ends none.
  while (t->lastLoop < at.loop)
    if (!EndLoop(id, t)) return;
  if (!PlayAt(id, t, at.loop, at.in)) return;
  Call(t->onUpdate, "OnUpdate");
  if (!(t = Find(id))) return;
  // The last loop's end is not among those the loop above counted, so Finish calls its step
  // callback.
  if (at.done) Finish(id, t, true);
}

// The id stops matching before anything else happens, so a second kill from OnKill or through a
// child finds nothing.
void KillId(std::uint64_t id, bool callOnKill) {
  TweenData* t = Find(id);
  if (!t) return;
  const std::uint32_t index = static_cast<std::uint32_t>(id & 0xFFFFFFFFu) - 1;
  t->alive = false;
  t->generation++;
  // The children's ids and OnKill are taken out first: outside Update, killing a child already
  // releases this slot and clears both.
  std::vector<std::uint64_t> children;
  for (const auto& item : t->items)
    if (item.tween) children.push_back(item.tween);
  auto onKill = std::move(t->onKill);
  t->onKill = nullptr;
  M().pendingFree.push_back(index);
  // Children go with their sequence, without their OnKill.
  for (std::uint64_t c : children) KillId(c, false);
  if (callOnKill) Call(onKill, "OnKill");
  ReleasePending();
}

void CompleteId(std::uint64_t id) {
  TweenData* t = Find(id);
  if (!t || t->complete) return;
  if (t->loops < 0) {
    // An endless tween completes at the end of its current loop.
    const float one = t->isSequence ? t->seqDuration : t->duration;
    // Goes to the next loop boundary: 5 seconds into loops of 2 moves to 6.
    const float local = static_cast<float>(std::max(0.0, t->elapsed - t->delay));
    const float end = one > 0 ? (std::floor(local / one) + 1) * one : 0;
    GotoAny(id, t->delay + end);
    if ((t = Find(id))) Finish(id, t, false);  // reaching the loop's end already counted it
    return;
  }
  // Ends through the normal path, so loop ends still ahead, OnUpdate and OnComplete are all
  // called.
  GotoAny(id, FullDuration(*t));
}

template <class T>
T LerpValue(const T& a, const T& b, float t) {
  return a + (b - a) * t;
}

template <class T>
Tween MakeValueTween(std::function<T()> getter, std::function<void(T)> setter, T end, float duration) {
  const std::uint64_t id = Allocate();
  TweenData* t = Find(id);
  t->duration = std::max(0.0f, duration);
  // Shared by the two functions below: capture writes it when the tween starts, apply reads it at
  // each step. Without a getter it stays at T's default value.
  auto start = std::make_shared<T>();
  t->capture = [start, getter] {
    if (getter) *start = getter();
  };
  t->apply = [start, end, setter](float e, int loop) {
    if (setter) setter(*start + (end - *start) * (static_cast<float>(loop) + e));
  };
  return Tween(id);
}

}  // namespace

// ---- Tween handle ---------------------------------------------------------------------------------

bool Tween::IsActive() const { return Find(_id) != nullptr; }
// True during the delay as well.
bool Tween::IsPlaying() const {
  const TweenData* t = Find(_id);
  return t && !t->paused && !t->complete;
}
// False once the tween is killed, and a finished top-level tween normally is at once;
// WaitForCompletion covers both cases.
bool Tween::IsComplete() const {
  const TweenData* t = Find(_id);
  return t && t->complete;
}
// Leaves out the delay. Gives 0 for a dead tween and -1 for the total of an endless one.
float Tween::Duration(bool includeLoops) const {
  const TweenData* t = Find(_id);
  if (!t) return 0;
  const float one = t->isSequence ? t->seqDuration : t->duration;
  if (!includeLoops) return one;
  return t->loops < 0 ? -1 : one * t->loops;
}
float Tween::Elapsed() const {
  const TweenData* t = Find(_id);
  return t ? static_cast<float>(t->elapsed) : 0;
}

// Like the other setters, does nothing on a dead handle and returns the same handle for chaining.
Tween& Tween::SetEase(Ease ease, float overshoot) {
  if (TweenData* t = Find(_id)) {
    t->ease = ease;
    t->overshoot = overshoot;
  }
  return *this;
}
// Set this, like the loops, before adding the tween to a sequence, which measures the full length
// at that moment.
Tween& Tween::SetDelay(float seconds) {
  if (TweenData* t = Find(_id)) t->delay = std::max(0.0f, seconds);
  return *this;
}
// Any negative count means endless and is stored as -1; 0 becomes 1.
Tween& Tween::SetLoops(int loops, LoopType type) {
  if (TweenData* t = Find(_id)) {
    t->loops = loops < 0 ? -1 : std::max(1, loops);
    t->loopType = type;
  }
  return *this;
}
Tween& Tween::SetUpdate(bool unscaledTime) {
  if (TweenData* t = Find(_id)) t->unscaled = unscaledTime;
  return *this;
}
Tween& Tween::SetTarget(const void* target) {
  if (TweenData* t = Find(_id)) t->target = target;
  return *this;
}
// Keeps the node's id and not its address, so Update can tell when the node is gone. Null removes
// the link.
Tween& Tween::SetLink(const Node* node) {
  if (TweenData* t = Find(_id)) t->link = node ? node->InstanceId() : 0;
  return *this;
}
Tween& Tween::SetAutoKill(bool autoKill) {
  if (TweenData* t = Find(_id)) t->autoKill = autoKill;
  return *this;
}
// An ambient tween stands still while decoration does not play and is left out of BusyCount.
Tween& Tween::SetAmbient(bool ambient) {
  if (TweenData* t = Find(_id)) t->ambient = ambient;
  return *this;
}
// Replaces the earlier function, as the other callback setters do; there is one of each kind.
Tween& Tween::OnStart(std::function<void()> f) {
  if (TweenData* t = Find(_id)) t->onStart = std::move(f);
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> f) {
  if (TweenData* t = Find(_id)) t->onUpdate = std::move(f);
  return *this;
}
Tween& Tween::OnStepComplete(std::function<void()> f) {
  if (TweenData* t = Find(_id)) t->onStep = std::move(f);
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> f) {
  if (TweenData* t = Find(_id)) t->onComplete = std::move(f);
  return *this;
}
Tween& Tween::OnKill(std::function<void()> f) {
  if (TweenData* t = Find(_id)) t->onKill = std::move(f);
  return *this;
}

// With complete, the end value and the completion callbacks come before OnKill. If one of those
// callbacks already killed the tween, the second call finds nothing.
void Tween::Kill(bool complete) {
  if (complete) CompleteId(_id);
  KillId(_id, true);
}

void Tween::Complete() {
  CompleteId(_id);
  // A tween with auto kill off stays here in its finished state, ready for Restart.
  KillIfFinished(_id);
}

void Tween::Pause() {
  if (TweenData* t = Find(_id)) t->paused = true;
}
void Tween::Play() {
  if (TweenData* t = Find(_id)) t->paused = false;
}
void Tween::Restart() {
  TweenData* t = Find(_id);
  if (!t) return;
  t->complete = false;
  t->lastLoop = 0;
  t->paused = false;
  for (auto& item : t->items) item.fired = false;
  // Without a delay this sets the starting position at once. started stays set, so the first start
  // value is used again and OnStart is not repeated.
  GotoAny(_id, 0);
  if ((t = Find(_id))) t->elapsed = 0;
}

WaitCondition Tween::WaitForCompletion() const {
  return WaitCondition{[](std::uint64_t id) {
                         const TweenData* t = Find(id);
                         // A killed tween counts as done, so a wait does not hang on it.
                         return !t || t->complete;
                       },
                       _id};
}

// ---- Sequence -------------------------------------------------------------------------------------

namespace {
// Makes the child part of the sequence, after which Update no longer drives it. Returns null, and
// the callers then change nothing, for a dead handle, the sequence itself or a child that already
// has a parent.
TweenData* Adopt(std::uint64_t seq, std::uint64_t child) {
  TweenData* s = Find(seq);
  TweenData* c = Find(child);
  if (!s || !c || seq == child || c->parent != 0) return nullptr;
  c->parent = seq;
  if (c->loops < 0) c->loops = 1;  // an endless tween would never let the sequence end
  return c;
}
}  // namespace

// Starts at the current end: after 2 seconds, a tween with a delay of 0.5 and a duration of 1
// starts at 2 and makes the length 3.5. Adopt comes first because it can change the loop count
// that FullDuration uses.
Sequence& Sequence::Append(Tween tw) {
  TweenData* c = Adopt(_id, tw.Id());
  TweenData* s = Find(_id);
  if (!c || !s) return *this;
  const float at = s->seqDuration;
  s->items.push_back({at, tw.Id(), nullptr, false});
  s->lastAppendAt = at;
  s->seqDuration = at + FullDuration(*c);
  return *this;
}

// Starts together with the last appended tween and lengthens the sequence only if it ends later.
Sequence& Sequence::Join(Tween tw) {
  TweenData* c = Adopt(_id, tw.Id());
  TweenData* s = Find(_id);
  if (!c || !s) return *this;
  const float at = s->lastAppendAt;
  s->items.push_back({at, tw.Id(), nullptr, false});
  s->seqDuration = std::max(s->seqDuration, at + FullDuration(*c));
  return *this;
}

// Moves everything back by the new tween's full length: with 1 second, items at 0 and 2 go to 1
// and 3. It goes first in the list so that it is also played first.
Sequence& Sequence::Prepend(Tween tw) {
  TweenData* c = Adopt(_id, tw.Id());
  TweenData* s = Find(_id);
  if (!c || !s) return *this;
  const float d = FullDuration(*c);
  for (auto& item : s->items) item.at += d;
  s->lastAppendAt += d;
  s->items.insert(s->items.begin(), SeqItem{0, tw.Id(), nullptr, false});
  s->seqDuration += d;
  return *this;
}

Sequence& Sequence::Insert(float at, Tween tw) {
  TweenData* c = Adopt(_id, tw.Id());
  TweenData* s = Find(_id);
  if (!c || !s) return *this;
  at = std::max(0.0f, at);
  // Kept sorted by start so values chain in time order.
  auto pos = std::upper_bound(s->items.begin(), s->items.end(), at, [](float a, const SeqItem& i) { return a < i.at; });
  s->items.insert(pos, SeqItem{at, tw.Id(), nullptr, false});
  s->seqDuration = std::max(s->seqDuration, at + FullDuration(*c));
  return *this;
}

// Adds no item, only length; the next Append starts after the gap, while Join still goes with the
// last appended tween.
Sequence& Sequence::AppendInterval(float seconds) {
  if (TweenData* s = Find(_id)) s->seqDuration += std::max(0.0f, seconds);
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  TweenData* s = Find(_id);
  if (!s) return *this;
  seconds = std::max(0.0f, seconds);
  for (auto& item : s->items) item.at += seconds;
  s->lastAppendAt += seconds;
  s->seqDuration += seconds;
  return *this;
}

// Takes no time: a tween appended next starts at the same moment but stands later in the list, so
// the callback runs before it.
Sequence& Sequence::AppendCallback(std::function<void()> f) {
  if (TweenData* s = Find(_id)) s->items.push_back({s->seqDuration, 0, std::move(f), false});
  return *this;
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> f) {
  TweenData* s = Find(_id);
  if (!s) return *this;
  at = std::max(0.0f, at);
  auto pos = std::upper_bound(s->items.begin(), s->items.end(), at, [](float a, const SeqItem& i) { return a < i.at; });
  s->items.insert(pos, SeqItem{at, 0, std::move(f), false});
  // A callback past the end lengthens the sequence, or the playing position would not reach it.
  s->seqDuration = std::max(s->seqDuration, at);
  return *this;
}

// ---- factories ------------------------------------------------------------------------------------

Tween Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
  return MakeValueTween<float>(std::move(getter), std::move(setter), end, duration);
}
Tween Tweens::To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 end, float duration) {
  return MakeValueTween<Vec2>(std::move(getter), std::move(setter), end, duration);
}
Tween Tweens::To(std::function<Color()> getter, std::function<void(Color)> setter, Color end, float duration) {
  return MakeValueTween<Color>(std::move(getter), std::move(setter), end, duration);
}

// Has no value to set; it only passes time, and its callbacks work as usual.
Tween Tweens::Delay(float seconds) {
  const std::uint64_t id = Allocate();
  Find(id)->duration = std::max(0.0f, seconds);
  Find(id)->ease = Ease::Linear;
  return Tween(id);
}

namespace {
template <class T>
constexpr std::size_t kFloats = sizeof(T) / sizeof(float);
// The track's start and end arrays hold four floats, and a larger type would be copied past their
// end.
static_assert(kFloats<Color> <= 4 && kFloats<Vec2> <= 4);

// Copies raw bytes, so T must consist of plain floats.
template <class T>
T ReadFloats(const float* f) {
  T v{};
  std::memcpy(static_cast<void*>(&v), f, sizeof(T));
  return v;
}
template <class T>
void WriteFloats(float* f, const T& v) {
  std::memcpy(f, static_cast<const void*>(&v), sizeof(T));
}

// O is Node or a component class; the object is looked up by id so a destroyed one is skipped.
template <class O, class T>
void StepTrack(PropertyTrack& k, bool capture, float e, int loop) {
  // The tween runs on without effect once its object is gone. This covers children of a sequence
  // too, whose links Update does not check.
  if (detail::LookupObject(k.id) == nullptr) return;
  // Must be the same type the pointer had when TrackTween stored it; step is made there from the
  // same O and T.
  O& object = *static_cast<O*>(k.object);
  if (capture) {
    WriteFloats(k.start, reinterpret_cast<T (*)(O&)>(k.get)(object));
    return;
  }
  const T start = ReadFloats<T>(k.start), end = ReadFloats<T>(k.end);
  // Reads the object again for nothing: the value comes from the stored start and end, so changes
  // made to the property meanwhile are overwritten.
  reinterpret_cast<void (*)(O&, T)>(k.set)(object, start + (end - start) * (static_cast<float>(loop) + e));
}

template <class O, class T>
Tween TrackTween(O* object, std::uint64_t id, T end, float duration, T (*get)(O&), void (*set)(O&, T)) {
  const std::uint64_t tweenId = Allocate();
  TweenData* t = Find(tweenId);
  t->duration = std::max(0.0f, duration);
  PropertyTrack& k = t->track;
  k.step = &StepTrack<O, T>;
  k.id = object ? id : 0;
  k.object = object;
  k.get = reinterpret_cast<void*>(get);
  k.set = reinterpret_cast<void*>(set);
  WriteFloats(k.end, end);
  return Tween(tweenId);
}

// The node is both target and link, so Tweens::Kill finds the tween by the node's address and
// Update drops it when the node is gone.
template <class T>
Tween NodeTween(Node* node, T end, float duration, T (*get)(Node&), void (*set)(Node&, T)) {
  Tween t = TrackTween<Node, T>(node, node ? node->InstanceId() : 0, end, duration, get, set);
  t.SetTarget(node).SetLink(node);
  return t;
}

// The target is the component but the link is its node, so the tween can be killed for one
// component alone.
template <class C, class T>
Tween ComponentTween(C* c, T end, float duration, T (*get)(C&), void (*set)(C&, T)) {
  Tween t = TrackTween<C, T>(c, c ? c->InstanceId() : 0, end, duration, get, set);
  t.SetTarget(c).SetLink(c ? c->Node() : nullptr);
  return t;
}
}  // namespace

Tween Tweens::AnchorPos(Node* node, Vec2 to, float duration) {
  return NodeTween<Vec2>(
      node, to, duration, [](Node& n) { return n.Rect().anchoredPosition; },
      [](Node& n, Vec2 v) { n.Rect().anchoredPosition = v; });
}
// Writes x only, so it can run beside a tween of y without either undoing the other.
Tween Tweens::AnchorPosX(Node* node, float to, float duration) {
  return NodeTween<float>(
      node, to, duration, [](Node& n) { return n.Rect().anchoredPosition.x; },
      [](Node& n, float v) { n.Rect().anchoredPosition.x = v; });
}
Tween Tweens::AnchorPosY(Node* node, float to, float duration) {
  return NodeTween<float>(
      node, to, duration, [](Node& n) { return n.Rect().anchoredPosition.y; },
      [](Node& n, float v) { n.Rect().anchoredPosition.y = v; });
}
Tween Tweens::SizeDelta(Node* node, Vec2 to, float duration) {
  return NodeTween<Vec2>(
      node, to, duration, [](Node& n) { return n.Rect().sizeDelta; }, [](Node& n, Vec2 v) { n.Rect().sizeDelta = v; });
}
Tween Tweens::Scale(Node* node, Vec2 to, float duration) {
  return NodeTween<Vec2>(
      node, to, duration, [](Node& n) { return n.Rect().localScale; },
      [](Node& n, Vec2 v) { n.Rect().localScale = v; });
}
// Plain interpolation of the number with no shortest way: from 350 to 10 it turns back through
// 180.
Tween Tweens::Rotate(Node* node, float degrees, float duration) {
  return NodeTween<float>(
      node, degrees, duration, [](Node& n) { return n.Rect().localRotation; },
      [](Node& n, float v) { n.Rect().localRotation = v; });
}
Tween Tweens::Fade(CanvasGroup* group, float to, float duration) {
  return ComponentTween<CanvasGroup, float>(
      group, to, duration, [](CanvasGroup& g) { return g.alpha; }, [](CanvasGroup& g, float v) { g.alpha = v; });
}
Tween Tweens::Fade(Graphic* graphic, float to, float duration) {
  return ComponentTween<Graphic, float>(
      graphic, to, duration, [](Graphic& g) { return g.color.a; }, [](Graphic& g, float v) { g.color.a = v; });
}
// Sets alpha along with the colour, so it competes with a Fade running on the same graphic.
Tween Tweens::ColorTo(Graphic* graphic, Color to, float duration) {
  return ComponentTween<Graphic, Color>(
      graphic, to, duration, [](Graphic& g) { return g.color; }, [](Graphic& g, Color v) { g.color = v; });
}
Tween Tweens::FillAmount(Image* image, float to, float duration) {
  return ComponentTween<Image, float>(
      image, to, duration, [](Image& i) { return i.fillAmount; }, [](Image& i, float v) { i.fillAmount = v; });
}

// Update passes over the sequence in the frame it is made, leaving time to add items. Its ease is
// not used, as children are placed by plain time.
Sequence Tweens::NewSequence() {
  const std::uint64_t id = Allocate();
  TweenData* t = Find(id);
  t->isSequence = true;
  t->ease = Ease::Linear;
  return Sequence(id);
}

// ---- management -----------------------------------------------------------------------------------

namespace {
// Ends every matching top-level tween and returns how many matched, even if a callback killed some
// of them before their turn.
template <class Pred>
int KillWhere(Pred pred, bool complete) {
  auto& m = M();
  // Ids first (kill callbacks may start tweens); on the stack unless there are many.
  constexpr std::size_t kLocal = 32;
  std::uint64_t local[kLocal];
  std::vector<std::uint64_t> more;
  std::size_t n = 0;
  for (std::size_t i = 0; i < m.slots.size(); ++i) {
    const TweenData& t = *m.slots[i];
    // Children of a sequence are not matched by themselves; they end with their sequence.
    if (!(t.alive && t.parent == 0 && pred(t))) continue;
    const std::uint64_t id = MakeId(static_cast<std::uint32_t>(i), t.generation);
    if (n < kLocal)
      local[n] = id;
    else
      more.push_back(id);
    ++n;
  }
  for (std::size_t i = 0; i < n && i < kLocal; ++i) Tween(local[i]).Kill(complete);
  for (std::uint64_t id : more) Tween(id).Kill(complete);
  return static_cast<int>(n);
}
}  // namespace

int Tweens::Kill(const void* target, bool complete) {
  if (!target) return 0;
  return KillWhere([target](const TweenData& t) { return t.target == target; }, complete);
}

// Also finds tweens whose target is one of the node's current components, but does not go into
// child nodes.
int Tweens::KillNode(const Node* node, bool complete) {
  if (!node) return 0;
  const std::uint64_t nodeId = node->InstanceId();
  return KillWhere(
      [node, nodeId](const TweenData& t) {
        if (t.link == nodeId || t.target == node) return true;
        for (const auto& c : node->Components())
          if (t.target == static_cast<const void*>(c.get())) return true;
        return false;
      },
      complete);
}

// No callbacks run. A child killed along with its sequence is dead when its slot comes up and is
// not counted again.
int Tweens::KillAll() {
  auto& m = M();
  int n = 0;
  for (std::size_t i = 0; i < m.slots.size(); ++i) {
    TweenData& t = *m.slots[i];
    if (t.alive) {
      KillId(MakeId(static_cast<std::uint32_t>(i), t.generation), false);
      ++n;
    }
  }
  ReleasePending();
  return n;
}

// Tweens still in their delay count; paused or finished ones and children of a sequence do not.
bool Tweens::IsTweening(const void* target) {
  for (const auto& t : M().slots)
    if (t->alive && t->parent == 0 && t->target == target && !t->complete && !t->paused) return true;
  return false;
}

// Counts all living slots: sequences, their children, and paused or finished ones.
int Tweens::ActiveCount() {
  int n = 0;
  for (const auto& t : M().slots)
    if (t->alive) ++n;
  return n;
}

// A playing sequence with two unfinished children counts 3; pausing the sequence takes all three
// out.
int Tweens::BusyCount() {
  auto& m = M();
  int n = 0;
  for (const auto& t : m.slots) {
    if (!t->alive || t->ambient || t->paused || t->complete) continue;
    // A tween inside a sequence plays as the sequence does.
    if (t->parent) {
      const TweenData* p = Find(t->parent);
      if (!p || p->ambient || p->paused) continue;
    }
    ++n;
  }
  return n;
}

void Tweens::Update(float dt, float udt) {
  auto& m = M();
  ReleasePending();
  // From here to the matching decrement, killed slots keep their contents.
  m.depth++;
  const std::int64_t frame = Time::FrameCount();
  const bool decorationPlays = Motion::DecorationPlays();
  // Fixed before the loop, so slots added by callbacks wait for the next frame.
  const std::size_t n = m.slots.size();
  for (std::size_t i = 0; i < n; ++i) {
    TweenData* t = m.slots[i].get();
    if (!t->alive || t->parent != 0) continue;
    const std::uint64_t id = MakeId(static_cast<std::uint32_t>(i), t->generation);
    // Checked before the pause, so a paused tween does not outlive its node.
    if (IsLinkDead(*t)) {
      KillId(id, false);  // its node is gone: nothing left to animate or call back
      continue;
    }
    // A tween first moves in the frame after its creation, even when a callback in this loop put
    // it into a slot still to come.
    if (t->paused || t->complete || t->createdFrame >= frame) continue;
    if (t->ambient && !decorationPlays) continue;  // stands still while decoration sleeps
    GotoAny(id, t->elapsed + (t->unscaled ? udt : dt));
    KillIfFinished(id);
  }
  m.depth--;
  ReleasePending();
}

}  // namespace engine
