/*
 * Decides once, at the start of a drag, whether the list or the surrounding pages receive it, and
 * routes the following events by that choice. The choice lives in _draggingParent until the drag
 * ends.
 */
#include "menus/NestedChildScrollRect.h"

#include <cmath>

#include "engine/Node.h"
#include "engine/ui/SwipePages.h"

namespace game {

void NestedChildScrollRect::Awake() { FindParent(); }

void NestedChildScrollRect::OnTransformParentChanged() { FindParent(); }

void NestedChildScrollRect::FindParent() {
  engine::Node* above = Node() ? Node()->Parent() : nullptr;
  _parentScroll = above ? above->GetComponentInParent<engine::ui::SwipePages>() : nullptr;
}

void NestedChildScrollRect::OnInitializePotentialDrag(engine::PointerEventData& e) {
  ScrollRect::OnInitializePotentialDrag(e);
  // The direction is not known at the press, so both the list and the pages are prepared.
  if (auto* pages = _parentScroll.Get()) pages->OnInitializePotentialDrag(e);
}

void NestedChildScrollRect::OnBeginDrag(engine::PointerEventData& e) {
  auto* pages = _parentScroll.Get();
  // The drag so far, from where the finger went down: the first frame's delta alone is too noisy.
  const engine::Vec2 d = e.position - e.pressPosition;
  // A move of 30 across and 20 down goes to the pages; an exact diagonal goes to the list.
  if (pages && pages->horizontal && std::fabs(d.x) > std::fabs(d.y)) {
    _draggingParent = true;
    pages->OnBeginDrag(e);
    return;
  }
  _draggingParent = false;
  ScrollRect::OnBeginDrag(e);
}

void NestedChildScrollRect::OnDrag(engine::PointerEventData& e) {
  if (_draggingParent) {
    // If the pages are gone by now the event is dropped, not handed to a list that never began the
    // drag.
    if (auto* pages = _parentScroll.Get()) pages->OnDrag(e);
    return;
  }
  ScrollRect::OnDrag(e);
}

void NestedChildScrollRect::OnEndDrag(engine::PointerEventData& e) {
  // The list is told of the end in either case, the pages only if they were given the start.
  ScrollRect::OnEndDrag(e);
  if (!_draggingParent) return;
  _draggingParent = false;
  if (auto* pages = _parentScroll.Get()) pages->OnEndDrag(e);
}

}  // namespace game
