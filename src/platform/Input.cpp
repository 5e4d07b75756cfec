/*
 * Collects input from window backends and injections between frames and turns it into a snapshot
 * the game polls during a frame. The feeding methods append to queues or pending flags in one
 * shared state, and BeginFrame drains them into the touch list, button edges, wheel, key lists and
 * typed text that the getters read. Finger events pass through Apply, which may push an event to
 * the next frame so that no phase is skipped. The mouse position is the exception: it changes as
 * soon as its event arrives. Nothing here locks, so feeding, polling and BeginFrame belong on one
 * thread.
 */
#include "platform/Input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <string>

namespace platform {
namespace {

enum class EventKind { Down, Move, Up, Cancel };

struct FingerEvent {
  EventKind kind;
  int id;
  Vec2 position;
};

constexpr int kMouseTouchId = 0;
constexpr int kMouseButtons = 3;

struct InputState {
  std::vector<Touch> touches;
  // queue holds the events since the last BeginFrame and deferred those put off to the next one;
  // applying is the list being replayed, kept apart because Apply may append to deferred
  // meanwhile.
  std::vector<FingerEvent> queue, deferred, applying;
  std::vector<int> deferredIds;
  std::vector<Touch> scripted;
  bool hasScripted = false;

  Vec2 mouse;
  bool mousePresent = false;
  std::array<bool, kMouseButtons> held{}, down{}, up{};
  // A press and a release that both arrive between two frames set both flags, so neither edge is
  // lost.
  std::array<bool, kMouseButtons> pendingDown{}, pendingUp{};
  Vec2 wheel, pendingWheel;
  bool simulatedTouch = false;  // the mouse is touch 0

  std::vector<Key> keysHeld, keysDown, keysUp;
  std::vector<std::pair<Key, bool>> keyQueue;
  std::string typed, typedQueue;
  bool textWanted = false;

  bool simulateTouches = true;
  bool multiTouch = true;
};

InputState& S() {
  static InputState s = [] {
    InputState st;
    st.touches.reserve(16);
    st.queue.reserve(32);
    st.deferred.reserve(32);
    st.keysHeld.reserve(16);
    st.typed.reserve(64);
    st.typedQueue.reserve(64);
    return st;
  }();
  return s;
}

Touch* FindTouch(int id) {
  for (auto& t : S().touches)
    if (t.fingerId == id) return &t;
  return nullptr;
}

bool Contains(const std::vector<Key>& v, Key k) { return std::find(v.begin(), v.end(), k) != v.end(); }

bool IsDeferred(int id) {
  auto& d = S().deferredIds;
  return std::find(d.begin(), d.end(), id) != d.end();
}

void Defer(const FingerEvent& e) {
  auto& s = S();
  s.deferred.push_back(e);
  if (!IsDeferred(e.id)) s.deferredIds.push_back(e.id);
}

// Applies one event to the touch list, or defers it when the touch would otherwise skip a phase.
// Example: Down, Up, Down for finger 5 in one frame gives Began now and defers Up and the second
// Down; the next frame applies Up as Ended and defers Down again; the frame after that shows a new
// Began.
void Apply(const FingerEvent& e) {
  auto& s = S();
  if (IsDeferred(e.id)) {
    Defer(e);  // keep this finger's events in order
    return;
  }
  Touch* t = FindTouch(e.id);
  switch (e.kind) {
    case EventKind::Down:
      if (t && (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled)) {
        Defer(e);  // the same finger again: begins next frame
        return;
      }
      // A repeated Down for a live touch moves it and keeps its phase, so the finger gets no
      // second entry.
      if (t) {
        t->position = e.position;
        return;
      }
      {
        Touch n;
        n.fingerId = e.id;
        n.phase = TouchPhase::Began;
        n.position = e.position;
        s.touches.push_back(n);
      }
      return;
    case EventKind::Move:
      if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return;
      if (t->position == e.position) return;
      t->position = e.position;
      // Began outlasts a move in the same frame, so the game does not miss the start of the touch.
      if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
      return;
    case EventKind::Up:
    case EventKind::Cancel:
      // Single-touch mode, for example, may have dropped this finger from the list; its Up then
      // has nothing to end.
      if (!t) return;
      if (t->phase == TouchPhase::Began) {
        Defer(e);  // a touch is seen Began for one frame before it ends
        return;
      }
      t->position = e.position;
      t->phase = e.kind == EventKind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
      return;
  }
}

}  // namespace

int Input::TouchCount() { return static_cast<int>(S().touches.size()); }
// An index out of range yields a default Touch. The reference otherwise points into the live list,
// so it must not be kept across BeginFrame.
const Touch& Input::GetTouch(int index) {
  static const Touch kNone{};
  auto& t = S().touches;
  return index >= 0 && index < static_cast<int>(t.size()) ? t[index] : kNone;
}
std::span<const Touch> Input::Touches() { return S().touches; }

Vec2 Input::MousePosition() { return S().mouse; }
bool Input::GetMouseButton(int b) { return b >= 0 && b < kMouseButtons && S().held[b]; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < kMouseButtons && S().down[b]; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < kMouseButtons && S().up[b]; }
Vec2 Input::MouseScrollDelta() { return S().wheel; }
bool Input::MousePresent() { return S().mousePresent; }

bool Input::GetKey(Key k) { return Contains(S().keysHeld, k); }
bool Input::GetKeyDown(Key k) { return Contains(S().keysDown, k); }
bool Input::GetKeyUp(Key k) { return Contains(S().keysUp, k); }
// A single character maps straight to its code, capitals lowered: 'Z' gives 90 - 65 + 97 = 122,
// the same as 'z'. Longer names are looked up by SDL, copied first because a string_view need not
// end in a null.
Key Input::KeyFromName(std::string_view name) {
  if (name.size() == 1) {
    const char c = name[0];
    if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
    return static_cast<unsigned char>(c);
  }
  const SDL_Keycode k = SDL_GetKeyFromName(std::string(name).c_str());
  return k == SDLK_UNKNOWN ? 0 : static_cast<Key>(k);
}

bool Input::SimulateTouchesFromMouse() { return S().simulateTouches; }
void Input::SetSimulateTouchesFromMouse(bool on) { S().simulateTouches = on; }
bool Input::MultiTouchEnabled() { return S().multiTouch; }
void Input::SetMultiTouchEnabled(bool on) { S().multiTouch = on; }

void Input::FingerDown(int id, Vec2 p) { S().queue.push_back({EventKind::Down, id, p}); }
void Input::FingerMove(int id, Vec2 p) { S().queue.push_back({EventKind::Move, id, p}); }
void Input::FingerUp(int id, Vec2 p, bool canceled) {
  S().queue.push_back({canceled ? EventKind::Cancel : EventKind::Up, id, p});
}
// The span is copied. hasScripted tells an empty list, which means a frame without touches, from
// no script at all.
void Input::SetNextFrameTouches(std::span<const Touch> touches) {
  auto& s = S();
  s.scripted.assign(touches.begin(), touches.end());
  s.hasScripted = true;
}

void Input::MouseMove(Vec2 p) {
  auto& s = S();
  s.mouse = p;
  s.mousePresent = true;
  if (s.simulatedTouch) FingerMove(kMouseTouchId, p);
}

void Input::MouseButtonEvent(int b, bool isDown, Vec2 p) {
  auto& s = S();
  s.mouse = p;
  s.mousePresent = true;
  if (b < 0 || b >= kMouseButtons) return;
  if (isDown)
    s.pendingDown[b] = true;
  else
    s.pendingUp[b] = true;
  if (b == 0 && s.simulateTouches) {
    // A touch 0 already in the list blocks the simulated one, since both would share the id.
    if (isDown && !s.simulatedTouch && !FindTouch(kMouseTouchId)) {
      s.simulatedTouch = true;
      FingerDown(kMouseTouchId, p);
    } else if (!isDown && s.simulatedTouch) {
      s.simulatedTouch = false;
      FingerUp(kMouseTouchId, p);
    }
  }
}

void Input::MouseWheel(Vec2 d) { S().pendingWheel += d; }

void Input::KeyEvent(Key k, bool isDown) { S().keyQueue.emplace_back(k, isDown); }

void Input::TextEvent(std::string_view utf8) {
  // A frame's typing is short; a flood (a pasted book) is cut rather than kept.
  constexpr std::size_t kMaxTypedPerFrame = 256;
  // Text is taken or dropped as a whole chunk, so the limit can not split a UTF-8 character: with
  // 250 bytes queued, 6 more fit and 7 do not.
  auto& q = S().typedQueue;
  if (q.size() + utf8.size() <= kMaxTypedPerFrame) q.append(utf8);
}

std::string_view Input::TypedText() { return S().typed; }
void Input::SetTextInputWanted(bool on) { S().textWanted = on; }
bool Input::TextInputWanted() { return S().textWanted; }

void Input::BeginFrame(float dt) {
  auto& s = S();
  // Touches that ended last frame are gone; the rest are stationary until an event says otherwise.
  s.touches.erase(
      std::remove_if(s.touches.begin(), s.touches.end(),
                     [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; }),
      s.touches.end());
  // Positions are saved by index before events are applied. The indexes still match afterwards
  // because Apply changes or appends touches but never removes one. Touches beyond the first 16
  // report a zero delta.
  std::array<Vec2, 16> previous{};
  const std::size_t n = std::min<std::size_t>(s.touches.size(), previous.size());
  for (std::size_t i = 0; i < n; ++i) previous[i] = s.touches[i].position;
  // Has to precede Apply: a phase left at Began would make it defer the finger's Up again.
  for (auto& t : s.touches) t.phase = TouchPhase::Stationary;

  if (s.hasScripted) {
    // A scripted frame states the touches outright.
    s.hasScripted = false;
    // Waiting finger events are discarded, so they can not alter the scripted touches in a later
    // frame.
    s.queue.clear();
    s.deferred.clear();
    s.deferredIds.clear();
    for (auto& t : s.scripted) {
      // Looked up while the list still holds last frame's touches: a finger going from x 100 to x
      // 130 gets a delta of 30.
      Touch* old = FindTouch(t.fingerId);
      t.deltaPosition = old && t.phase != TouchPhase::Began ? t.position - old->position : Vec2{};
      t.deltaTime = dt;
    }
    s.touches.assign(s.scripted.begin(), s.scripted.end());
  } else {
    // Deferred events go first, then this frame's.
    s.deferredIds.clear();
    // The ids are forgotten before this replay, or Apply would put the same events off again.
    std::swap(s.deferred, s.applying);  // last frame's deferred events come first
    s.deferred.clear();
    for (const auto& e : s.applying) Apply(e);
    for (const auto& e : s.queue) Apply(e);
    s.applying.clear();
    s.queue.clear();
    for (std::size_t i = 0; i < s.touches.size(); ++i) {
      Touch& t = s.touches[i];
      t.deltaTime = dt;
      t.deltaPosition = (i < n && t.phase != TouchPhase::Began) ? t.position - previous[i] : Vec2{};
    }
  }
  // The first touch in the list stays. Later moves and releases of the dropped fingers find no
  // touch and are ignored.
  if (!s.multiTouch && s.touches.size() > 1) s.touches.resize(1);

  for (int b = 0; b < kMouseButtons; ++b) {
    s.down[b] = s.pendingDown[b];
    s.up[b] = s.pendingUp[b];
    // A click that fits within one frame reads as down and up together, with held false.
    if (s.pendingDown[b]) s.held[b] = true;
    if (s.pendingUp[b]) s.held[b] = false;
    s.pendingDown[b] = s.pendingUp[b] = false;
  }
  s.wheel = s.pendingWheel;
  s.pendingWheel = {};

  s.keysDown.clear();
  s.keysUp.clear();
  // Replayed in arrival order. Key repeat does not enter keysDown again because the key is still
  // in keysHeld, while a quick tap lands in both keysDown and keysUp.
  for (const auto& [k, isDown] : s.keyQueue) {
    if (isDown) {
      if (!Contains(s.keysHeld, k)) {
        s.keysHeld.push_back(k);
        s.keysDown.push_back(k);
      }
    } else {
      s.keysHeld.erase(std::remove(s.keysHeld.begin(), s.keysHeld.end(), k), s.keysHeld.end());
      s.keysUp.push_back(k);
    }
  }
  s.keyQueue.clear();
  // The swap reuses both buffers, so a view from TypedText is good until the next BeginFrame.
  s.typed.swap(s.typedQueue);
  s.typedQueue.clear();
}

void Input::Reset() {
  const bool simulate = true;
  // Settings and unread events go too, and references or spans handed out earlier become invalid.
  S() = InputState{};
  S().simulateTouches = simulate;
}

}  // namespace platform
