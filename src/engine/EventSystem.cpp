/*
 * Turns the frame's touches, or the mouse when there are none, into enter, exit, press, drag,
 * click and scroll calls on components. Process finds the node under each pointer with Raycast,
 * then passes it with that pointer's PointerEventData through Press, Move, Release and EnterExit,
 * which call handlers by way of Execute. The state lives in one static EventState and carries a
 * press or drag from frame to frame. The mouse's last hit is kept there too, and ScreenChanged
 * must report redrawn pixels so that a stale hit is dropped before its recheck time.
 */
#include "engine/EventSystem.h"

#include <cmath>

#include "base/Log.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Graphic.h"
#include "engine/RectMask.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "platform/Input.h"
#include "platform/Screen.h"

namespace engine {
namespace {

constexpr int kMousePointerId = -1;
constexpr double kDoubleClickTime = 0.3;
// A resting mouse is raycast again at least this often: a change drawing nothing under it (an
// invisible blocker, a group that stops taking touches) shows within this time.
constexpr double kRestingMouseRecheckSeconds = 0.25;

struct PointerState {
  bool inUse = false;
  bool seen = false;  // this frame
  PointerEventData data;
};

struct EventState {
  // Reset sets this default and the next one again, so change them in both places.
  int dragThreshold = 10;
  bool enabled = true;
  std::vector<PointerState> pointers;
  std::vector<Canvas*> canvases;
  // The resting mouse's last raycast: where, when, and what it hit.
  bool mouseHitKnown = false;
  Vec2 mouseHitAt;
  double mouseHitTime = 0;
  NodeHandle mouseHit;
  // Tells "hit nothing" from "hit a node that has since died". The first may be reused while the
  // mouse rests; the second needs a new raycast.
  bool mouseHitNull = true;
};
EventState& S() {
  static EventState s = [] {
    EventState st;
    st.pointers.reserve(16);
    st.canvases.reserve(16);
    return st;
  }();
  return s;
}

// Topmost hit below n: children last to first, then n itself (the reverse of drawing order).
Node* RaycastNode(Node* n, const Affine2D& parentWorld, const Rect& parentRect, Vec2 screen) {
  // Testing the node's own flag is enough below the root, as its parents were tested on the way
  // down. Rects and matrices are worked out on the same descent from the parent's.
  if (!n->ActiveSelf()) return nullptr;
  // Drops the whole subtree, not just this node.
  if (const CanvasGroup* g = n->GetCanvasGroup(); g && g->Enabled() && !g->blocksRaycasts) return nullptr;
  const RectTransform& rt = n->Rect();
  const Rect r = RectTransform::ComputeRect(rt, parentRect);
  const Affine2D world = parentWorld * RectTransform::ComputeLocalMatrix(rt, parentRect);
  bool ok = false;
  const Affine2D inv = world.Inverse(&ok);
  if (!ok) return nullptr;  // zero scale: nothing below can be hit
  const Vec2 local = inv.Apply(screen);
  bool childrenHittable = true;
  if (const RectMask* m = n->GetRectMask(); m && m->IsActiveAndEnabled())
    childrenHittable = m->ClipRect().Contains(local);
  // The mask limits the children alone; this node's own graphic is still tested against its full
  // rect below.
  if (childrenHittable) {
    const auto& children = n->Children();
    for (std::size_t i = children.size(); i-- > 0;)
      if (Node* hit = RaycastNode(children[i].get(), world, r, screen)) return hit;
  }
  const Graphic* gr = n->GetGraphic();
  if (gr && gr->raycastTarget && gr->IsActiveAndEnabled() && r.Contains(local) && gr->IsRaycastLocationValid(local))
    return n;
  return nullptr;
}

// Finds the pointer's slot, else takes a free one, else adds one. The returned reference holds
// until the vector grows, which takes more than the 16 reserved slots.
PointerState& StateFor(int id) {
  auto& s = S();
  for (auto& p : s.pointers)
    if (p.inUse && p.data.pointerId == id) return p;
  for (auto& p : s.pointers)
    if (!p.inUse) {
      // Wipes what the slot's previous pointer left behind, so a new touch does not inherit its
      // press, drag or position.
      p = PointerState{};
      p.inUse = true;
      p.data.pointerId = id;
      return p;
    }
  s.pointers.emplace_back();
  PointerState& p = s.pointers.back();
  p.inUse = true;
  p.data.pointerId = id;
  return p;
}

// Calls the first H on target or above and returns that component's node, or null if there is
// none. A handler that throws is logged and still counts as having handled the event, so one bad
// handler does not stop the frame's other pointers.
template <class H, class F>
Node* Execute(Node* target, F&& call) {
  H* h = EventSystem::GetEventHandler<H>(target);
  if (!h) return nullptr;
  // Read before the call, because the handler may destroy its own component.
  Node* handlerNode = dynamic_cast<Component*>(h)->Node();
  try {
    call(*h);
  } catch (...) {
    base::Log::CurrentException("[EventSystem] Pointer handler");
  }
  return handlerNode;
}

// Compares handlers rather than hit nodes: moving from a button's icon to its label changes
// pointerEnter but sends nothing when both lead to the same button. pointerEnter is updated first,
// so exit and enter handlers both see the new node.
void EnterExit(PointerEventData& d, Node* newOver) {
  Node* old = d.pointerEnter.Get();
  if (old == newOver) return;
  Node* oldHandler = old ? EventSystem::GetEventHandlerNode<IPointerExitHandler>(old) : nullptr;
  Node* newHandler = newOver ? EventSystem::GetEventHandlerNode<IPointerEnterHandler>(newOver) : nullptr;
  d.pointerEnter = NodeHandle(newOver);
  if (oldHandler == newHandler) return;
  if (oldHandler) Execute<IPointerExitHandler>(oldHandler, [&](IPointerExitHandler& h) { h.OnPointerExit(d); });
  if (newHandler) Execute<IPointerEnterHandler>(newHandler, [&](IPointerEnterHandler& h) { h.OnPointerEnter(d); });
}

void Press(PointerEventData& d, Node* over) {
  d.eligibleForClick = true;
  d.delta = {};
  d.dragging = false;
  d.useDragThreshold = true;
  d.pressPosition = d.position;
  d.used = false;
  EnterExit(d, over);
  Node* pressed =
      over ? Execute<IPointerDownHandler>(over, [&](IPointerDownHandler& h) { h.OnPointerDown(d); }) : nullptr;
  // With no taker for pointer-down, the click handler's node counts as pressed. Otherwise a
  // component that handles clicks alone would leave pointerPress empty, and Release would send it
  // no click.
  if (!pressed && over) pressed = EventSystem::GetEventHandlerNode<IPointerClickHandler>(over);
  const double now = Time::RealtimeSinceStartup();
  if (pressed && pressed == d.pointerPress.Get() && now - d.clickTime < kDoubleClickTime)
    d.clickCount++;
  else
    d.clickCount = 1;
  d.clickTime = now;
  d.pointerPress = NodeHandle(pressed);
  d.rawPointerPress = NodeHandle(over);
  Node* drag = over ? EventSystem::GetEventHandlerNode<IDragHandler>(over) : nullptr;
  d.pointerDrag = NodeHandle(drag);
  // Runs before any movement is judged, so a handler can clear useDragThreshold here and have the
  // drag begin at the next Move.
  if (drag)
    Execute<IInitializePotentialDragHandler>(
        drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
}

void Move(PointerEventData& d) {
  Node* drag = d.pointerDrag.Get();
  if (!drag) return;
  if (!d.dragging) {
    const float moved = Vec2::Distance(d.pressPosition, d.position);
    // With the default of 10, a press at (0, 0) becomes a drag at (6, 8), exactly 10 pixels away.
    // A threshold of 0 begins it without movement.
    if (!d.useDragThreshold || moved >= static_cast<float>(S().dragThreshold)) {
      // Called before dragging is set, so OnBeginDrag still sees false. If press and drag are the
      // same node, the press is kept and gets its pointer-up in Release.
      Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
      d.dragging = true;
      // A press that became a drag is released and will not click.
      if (Node* press = d.pointerPress.Get(); press && press != drag) {
        Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
        d.eligibleForClick = false;
        d.pointerPress = {};
        d.rawPointerPress = {};
      }
    }
  }
  // The drag node is fetched again because the handlers above may have destroyed it. A held
  // pointer that did not move sends no OnDrag.
  if (d.dragging && (d.delta.x != 0 || d.delta.y != 0) && (drag = d.pointerDrag.Get()))
    Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(d); });
}

// Order is pointer-up, click, end of drag, and then the press state is cleared. A click needs the
// release to lead to the same handler node as the press: pressing a button's icon and releasing on
// its label still clicks. A canceled pointer gets its pointer-up and end of drag but no click.
void Release(PointerEventData& d, Node* over, bool canceled) {
  if (Node* press = d.pointerPress.Get()) {
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    Node* clickHandler = over ? EventSystem::GetEventHandlerNode<IPointerClickHandler>(over) : nullptr;
    if (!canceled && d.eligibleForClick && clickHandler == d.pointerPress.Get() && clickHandler)
      Execute<IPointerClickHandler>(clickHandler, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
  }
  if (d.dragging)
    if (Node* drag = d.pointerDrag.Get()) Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
  d.eligibleForClick = false;
  d.dragging = false;
  d.pointerPress = {};
  d.rawPointerPress = {};
  d.pointerDrag = {};
}

}  // namespace

int EventSystem::PixelDragThreshold() { return S().dragThreshold; }
void EventSystem::SetPixelDragThreshold(int pixels) { S().dragThreshold = pixels < 0 ? 0 : pixels; }
bool EventSystem::Enabled() { return S().enabled; }
void EventSystem::SetEnabled(bool enabled) { S().enabled = enabled; }

Node* EventSystem::Raycast(Vec2 screen) {
  auto& canvases = S().canvases;
  Canvas::CollectRootCanvases(canvases);
  const Rect screenRect(0, 0, static_cast<float>(platform::Screen::Width()),
                        static_cast<float>(platform::Screen::Height()));
  // Last canvas first, so the later one in the collected list wins where two overlap.
  for (std::size_t i = canvases.size(); i-- > 0;)
    if (Node* hit = RaycastNode(canvases[i]->Node(), Affine2D{}, screenRect, screen)) return hit;
  return nullptr;
}

// A pointer handled by this frame's Process answers from its stored node. Otherwise, as before
// Process or while the system is disabled, the position is raycast now.
bool EventSystem::IsPointerOverControl(int pointerId) {
  for (const auto& p : S().pointers)
    if (p.inUse && p.data.pointerId == pointerId && p.seen) return p.data.pointerEnter.IsAlive();
  if (pointerId == kMousePointerId && platform::Input::MousePresent())
    return Raycast(platform::Input::MousePosition()) != nullptr;
  // A touch of this frame not processed yet (input injected after Process) is tested where it is.
  for (const auto& t : platform::Input::Touches())
    if (t.fingerId == pointerId) return Raycast(t.position) != nullptr;
  return false;
}

void EventSystem::Process() {
  auto& s = S();
  // Cleared even when disabled, so that IsPointerOverControl does not answer from an old frame.
  for (auto& p : s.pointers) p.seen = false;
  if (!s.enabled) return;
  const auto touches = platform::Input::Touches();
  if (!touches.empty()) {
    for (const auto& t : touches) {
      PointerState& ps = StateFor(t.fingerId);
      ps.seen = true;
      PointerEventData& d = ps.data;
      d.delta = t.position - d.position;
      d.position = t.position;
      Node* over = Raycast(t.position);
      switch (t.phase) {
        case platform::TouchPhase::Began:
          d.delta = {};
          Press(d, over);
          break;
        case platform::TouchPhase::Moved:
        case platform::TouchPhase::Stationary:
          if (!d.pointerPress && !d.pointerDrag && !d.rawPointerPress && !d.eligibleForClick && over &&
              !d.pointerEnter) {
            // A touch we never saw begin (input changed under us): treat it as pressed here.
            Press(d, over);
          }
          EnterExit(d, over);
          Move(d);
          break;
        case platform::TouchPhase::Ended:
        case platform::TouchPhase::Canceled:
          // Move is not called here, so the last step of a touch reaches OnEndDrag through
          // position, without an OnDrag of its own.
          Release(d, over, t.phase == platform::TouchPhase::Canceled);
          EnterExit(d, nullptr);
          d.pointerEnter = NodeHandle(over);  // still answers "over a control" this frame
          break;
      }
    }
  }
  // Pointers of touches that are gone (and the mouse while touches are down) are released.
  for (auto& p : s.pointers) {
    // A touch that ended was seen in that frame, so its slot survives until the next one and can
    // answer queries meanwhile.
    if (!p.inUse || p.seen) continue;
    if (p.data.pointerId == kMousePointerId && touches.empty()) continue;
    if (p.data.pointerId != kMousePointerId) {
      // A touch that vanished without an end phase is released as canceled: its handler gets
      // pointer-up, but no click.
      if (p.data.pointerPress || p.data.dragging) Release(p.data, nullptr, true);
      EnterExit(p.data, nullptr);
      p.inUse = false;
    }
  }
  if (touches.empty() && platform::Input::MousePresent()) {
    PointerState& ps = StateFor(kMousePointerId);
    ps.seen = true;
    PointerEventData& d = ps.data;
    const Vec2 pos = platform::Input::MousePosition();
    d.delta = pos - d.position;
    d.position = pos;
    const Vec2 wheel = platform::Input::MouseScrollDelta();
    const double now = Time::RealtimeSinceStartup();
    Node* over = nullptr;
    // A mouse that has not moved, over pixels that have not changed, is over what it was over: a
    // decorated screen spent a tenth of its frames raycasting it again.
    const bool resting = s.mouseHitKnown && pos == s.mouseHitAt && now - s.mouseHitTime < kRestingMouseRecheckSeconds &&
                         !platform::Input::GetMouseButton(0) && !platform::Input::GetMouseButtonUp(0) && wheel.x == 0 &&
                         wheel.y == 0 && (s.mouseHitNull || s.mouseHit.IsAlive());
    // A held or just released button 0, or a turned wheel, forces a raycast, so presses, drags and
    // scrolls act on a fresh hit.
    if (resting) {
      over = s.mouseHit.Get();
    } else {
      over = Raycast(pos);
      s.mouseHitKnown = true;
      s.mouseHitAt = pos;
      s.mouseHitTime = now;
      s.mouseHit = NodeHandle(over);
      s.mouseHitNull = over == nullptr;
    }
    if (platform::Input::GetMouseButtonDown(0)) {
      Press(d, over);
    } else {
      EnterExit(d, over);
    }
    // Down and up can fall in one frame, so press, move and release run in this order. Move also
    // runs on the release frame, which delivers the final drag step before OnEndDrag.
    if (platform::Input::GetMouseButton(0) || platform::Input::GetMouseButtonUp(0)) Move(d);
    if (platform::Input::GetMouseButtonUp(0)) Release(d, over, false);
    if ((wheel.x != 0 || wheel.y != 0) && over) {
      d.scrollDelta = wheel;
      Execute<IScrollHandler>(over, [&](IScrollHandler& h) { h.OnScroll(d); });
    }
  }
}

// Just forgets the stored hit; the raycast itself waits for the next Process. On a screen 720
// high, a mouse at y 700 is tested as 20.
void EventSystem::ScreenChanged(bool whole, const IntRect* rects, int count) {
  auto& s = S();
  if (!s.mouseHitKnown) return;
  if (whole) {
    s.mouseHitKnown = false;
    return;
  }
  // Renderer space is y-down; a pointer on a rectangle's edge counts as on it.
  const float x = s.mouseHitAt.x, y = static_cast<float>(platform::Screen::Height()) - s.mouseHitAt.y;
  for (int i = 0; i < count; ++i) {
    const IntRect& r = rects[i];
    // The one-pixel margin makes a rectangle with x 100 and width 50 match from 99 to 151.
    if (x >= r.x - 1 && x <= r.x + r.width + 1 && y >= r.y - 1 && y <= r.y + r.height + 1) {
      s.mouseHitKnown = false;
      return;
    }
  }
}

// Drops presses and drags without sending pointer-up, exit or end-of-drag. mouseHitNull can stay
// as it is, since it is not read until a new raycast has set it.
void EventSystem::Reset() {
  auto& s = S();
  s.mouseHitKnown = false;
  s.mouseHit = {};
  s.pointers.clear();
  s.canvases.clear();
  s.dragThreshold = 10;
  s.enabled = true;
}

}  // namespace engine
