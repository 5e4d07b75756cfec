#pragma once
// Routes touches and the mouse to the topmost graphic under them (raycastTarget, inside every RectMask
// above, not under a CanvasGroup that lets raycasts through) and sends pointer events to the first
// component on that node or above that handles them. A drag starts once the pointer moved
// pixelDragThreshold pixels from where it was pressed; a press that turns into a drag gets its
// pointer-up but no click.
#include <cstdint>
#include <vector>

#include "engine/Math.h"
#include "engine/Node.h"

namespace engine {

class Graphic;

struct PointerEventData {
  int pointerId = 0;  // touch finger id, or -1/-2/-3 for the mouse buttons
  Vec2 position;      // screen pixels, bottom-left
  Vec2 delta;
  Vec2 pressPosition;
  Vec2 scrollDelta;
  NodeHandle pointerEnter;     // node under the pointer
  NodeHandle pointerPress;     // handler that got the pointer-down
  NodeHandle rawPointerPress;  // node hit when pressed
  NodeHandle pointerDrag;      // handler of the drag
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
  int clickCount = 0;
  double clickTime = 0;
  bool used = false;
  void Use() { used = true; }
};

struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IPointerEnterHandler {
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler {
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IInitializePotentialDragHandler {
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
struct IScrollHandler {
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& e) = 0;
};

class EventSystem {
 public:
  // Pixels a press must move before it becomes a drag.
  static int PixelDragThreshold();
  static void SetPixelDragThreshold(int pixels);
  static bool Enabled();
  static void SetEnabled(bool enabled);

  // The topmost raycast-target graphic's node at a screen point, or null.
  static Node* Raycast(Vec2 screen);
  // Whether the pointer (a touch's finger id, or -1 for the mouse) is over a UI element that takes
  // touches. Answers for this frame's pointers.
  static bool IsPointerOverControl(int pointerId = -1);

  // The first enabled component implementing H on node or above, or null.
  template <class H>
  static H* GetEventHandler(Node* node);
  template <class H>
  static Node* GetEventHandlerNode(Node* node);

  // Frame loop: processes this frame's touches (or the mouse when there are none).
  static void Process();
  // Frame loop: the frame just drawn changed these screen pixels (renderer space, y down), or all of
  // them. A mouse resting outside them is over the same node as before, so it is not raycast again.
  static void ScreenChanged(bool whole, const IntRect* rects, int count);
  static void Reset();
};

template <class H>
H* EventSystem::GetEventHandler(Node* node) {
  for (Node* n = node; n; n = n->Parent()) {
    for (const auto& c : n->Components()) {
      if (!c->IsActiveAndEnabled()) continue;
      if (auto* h = dynamic_cast<H*>(c.get())) return h;
    }
  }
  return nullptr;
}

template <class H>
Node* EventSystem::GetEventHandlerNode(Node* node) {
  H* h = GetEventHandler<H>(node);
  if (!h) return nullptr;
  return dynamic_cast<Component*>(h)->Node();
}

}  // namespace engine
