/*
 * Arranges the content's children as equal pages and moves the content along one axis so that one
 * page fills the view. OnBeginDrag records the start, OnDrag moves the content and tracks speed,
 * and OnEndDrag picks a page by distance or speed. SetPage then clamps that choice, starts the
 * snap tween and reports a change. Tween and drag write the same content position, so the tween is
 * killed before a drag takes over.
 */
#include "engine/ui/SwipePages.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/Time.h"
#include "engine/ui/ScrollRect.h"

namespace engine::ui {

// The drag state and the snap tween are left out, so a copy starts at rest on the same page.
SwipePages::SwipePages(const SwipePages& o)
    : Component(o),
      IInitializePotentialDragHandler(o),
      IBeginDragHandler(o),
      IDragHandler(o),
      IEndDragHandler(o),
      content(o.content),
      horizontal(o.horizontal),
      snapDuration(o.snapDuration),
      snapEase(o.snapEase),
      swipeThreshold(o.swipeThreshold),
      flickSpeed(o.flickSpeed),
      onPageChanged(o.onPageChanged),
      _page(o._page) {}

void SwipePages::OnCloned(const CloneMap& map) {
  if (engine::Node* n = content.Get()) content = map.Map(n);
}

int SwipePages::PageCount() const {
  engine::Node* c = content.Get();
  if (!c) return 0;
  int n = 0;
  // Uses the same filter as LayoutPages, so the count matches the slots laid out.
  for (const auto& child : c->Children()) n += child->ActiveSelf() && !child->IsDestroyPending();
  return n;
}

float SwipePages::PageSize() const {
  const Vec2 size = Node()->Rect().Size();
  return horizontal ? size.x : size.y;
}

// Content is pinned at the viewport's top-left; page i shows at -i * width (or +i * height).
float SwipePages::PageOffset(int page) const {
  // With pages 400 wide, page 2 shows at x -800; stacked pages 300 high show page 2 at y 600.
  return horizontal ? -static_cast<float>(page) * PageSize() : static_cast<float>(page) * PageSize();
}

float SwipePages::ContentPos() const {
  engine::Node* c = content.Get();
  if (!c) return 0;
  return horizontal ? c->Rect().anchoredPosition.x : c->Rect().anchoredPosition.y;
}

void SwipePages::SetContentPos(float v) {
  engine::Node* c = content.Get();
  if (!c) return;
  (horizontal ? c->Rect().anchoredPosition.x : c->Rect().anchoredPosition.y) = v;
}

void SwipePages::LayoutPages() {
  engine::Node* c = content.Get();
  if (!c) return;
  const Vec2 view = Node()->Rect().Size();
  RectTransform& crt = c->Rect();
  // Anchors and pivot at the top-left corner make position 0 show page 0, which PageOffset relies
  // on.
  crt.anchorMin = {0, 1};
  crt.anchorMax = {0, 1};
  crt.pivot = {0, 1};
  const float n = static_cast<float>(std::max(1, PageCount()));
  crt.sizeDelta = horizontal ? Vec2{view.x * n, view.y} : Vec2{view.x, view.y * n};
  int i = 0;
  for (const auto& child : c->Children()) {
    if (!child->ActiveSelf() || child->IsDestroyPending()) continue;
    RectTransform& rt = child->Rect();
    rt.anchorMin = {0, 1};
    rt.anchorMax = {0, 1};
    rt.sizeDelta = view;
    const float x = horizontal ? view.x * static_cast<float>(i) : 0;
    const float y = horizontal ? 0 : view.y * static_cast<float>(i);
    // anchoredPosition places the pivot, so the pivot's share of the page is added. For a 400 x
    // 300 view with a centred pivot, horizontal page 1 lands at x 400 + 200 = 600, y -150.
    rt.anchoredPosition = {x + view.x * rt.pivot.x, -(y + view.y * (1 - rt.pivot.y))};
    ++i;
  }
}

void SwipePages::Init() {
  LayoutPages();
  _page = std::clamp(_page, 0, std::max(0, PageCount() - 1));
  // A running snap would otherwise keep moving the content away from the position set next.
  _snap.Kill();
  SetContentPos(PageOffset(_page));
  if (engine::Node* c = content.Get()) {
    (horizontal ? c->Rect().anchoredPosition.y : c->Rect().anchoredPosition.x) = 0;
  }
}

void SwipePages::SetPage(int page, bool animated) {
  const int count = PageCount();
  // Without pages this gives 0. On the last page NextPage clamps back to the same page, so no
  // event fires.
  page = std::clamp(page, 0, std::max(0, count - 1));
  const bool changed = page != _page;
  _page = page;
  _snap.Kill();
  const float target = PageOffset(page);
  engine::Node* c = content.Get();
  if (!animated || snapDuration <= 0 || !c || !IsActiveAndEnabled()) {
    SetContentPos(target);
  } else {
    _snap = horizontal ? Tweens::AnchorPosX(c, target, snapDuration) : Tweens::AnchorPosY(c, target, snapDuration);
    _snap.SetEase(snapEase).SetTarget(this);
  }
  // Fires as soon as the page is chosen, while the snap may still be running.
  if (changed) onPageChanged.Invoke(page);
}

// Measured in the parent's space because the content moves during the drag, and its own space
// would shift along with it.
bool SwipePages::PointerLocal(Vec2 screen, float& along) const {
  engine::Node* c = content.Get();
  engine::Node* parent = c ? c->Parent() : nullptr;
  if (!parent) return false;
  Vec2 local;
  if (!parent->Rect().ScreenPointToLocal(screen, &local)) return false;
  along = horizontal ? local.x : local.y;
  return true;
}

void SwipePages::OnInitializePotentialDrag(PointerEventData& e) { (void)e; }

void SwipePages::OnBeginDrag(PointerEventData& e) {
  float p = 0;
  if (!content.Get() || !PointerLocal(e.position, p)) return;
  // Only drags along our axis are ours.
  const Vec2 d = e.position - e.pressPosition;
  // Returning here leaves _dragging false, so OnDrag and OnEndDrag ignore the rest of the gesture.
  if (horizontal ? std::fabs(d.x) < std::fabs(d.y) : std::fabs(d.y) < std::fabs(d.x)) return;
  _snap.Kill();
  _dragging = true;
  _pointerStart = p;
  _lastPointer = p;
  // Read after the tween is killed, so a drag can catch the content in mid-snap.
  _contentStart = ContentPos();
  _speed = 0;
  _lastTime = Time::RealtimeSinceStartup();
}

void SwipePages::OnDrag(PointerEventData& e) {
  float p = 0;
  if (!_dragging || !PointerLocal(e.position, p)) return;
  // Computed from the drag's start, not from the last position, so the resistance applied below
  // doesn't build up from event to event.
  float pos = _contentStart + (p - _pointerStart);
  // Past the first or last page the content follows the finger with resistance.
  const float first = PageOffset(0), last = PageOffset(std::max(0, PageCount() - 1));
  // Horizontal offsets are negative: three pages of 400 give first 0 and last -800, hence lo -800
  // and hi 0.
  const float lo = std::min(first, last), hi = std::max(first, last);
  if (pos > hi) pos = hi + ScrollRect::RubberDelta(pos - hi, PageSize());
  if (pos < lo) pos = lo + ScrollRect::RubberDelta(pos - lo, PageSize());
  SetContentPos(pos);
  const double now = Time::RealtimeSinceStartup();
  const float dt = static_cast<float>(now - _lastTime);
  // Averages the old speed with the newest one: from 0, a move of 10 units in 0.01 s gives 500. It
  // follows the pointer, not the content, so resistance at the ends doesn't lower it.
  if (dt > 0) _speed = 0.5f * _speed + 0.5f * (p - _lastPointer) / dt;
  _lastPointer = p;
  _lastTime = now;
}

void SwipePages::OnEndDrag(PointerEventData& e) {
  (void)e;
  if (!_dragging) return;
  _dragging = false;
  const float moved = ContentPos() - PageOffset(_page);
  const float size = PageSize();
  // Content moving left (negative) reveals the next page when horizontal; moving up when vertical.
  const float towardsNext = horizontal ? -moved : moved;
  const float speedNext = horizontal ? -_speed : _speed;
  int target = _page;
  // On a 400 wide page the default threshold is 80, so dragging 90 towards the next page turns it.
  // This test comes first and wins over a quick flick back at the release. A target beyond either
  // end is clamped by SetPage.
  if (towardsNext > swipeThreshold * size || speedNext > flickSpeed) {
    target = _page + 1;
  } else if (towardsNext < -swipeThreshold * size || speedNext < -flickSpeed) {
    target = _page - 1;
  }
  // SetPage animates back even when the page stays.
  SetPage(target, true);
}

// The layout leaves the content's anchoredPosition alone, so it can run during a drag or snap.
void SwipePages::LateUpdate() { LayoutPages(); }

void SwipePages::OnDisable() {
  _dragging = false;
  // Finishes the snap so the content isn't left between two pages.
  if (_snap.IsActive()) _snap.Complete();
}

}  // namespace engine::ui
