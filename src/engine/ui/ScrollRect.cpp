/*
 * Moves a content node under a view by rewriting its anchored position, from drags, the wheel,
 * code, or motion left over from a drag. Limits are worked out in the view's local space:
 * CalculateOffset compares the two bounds and returns the correction that brings the content back.
 * Drag handlers record the start and place the content while the pointer moves; LateUpdate then
 * springs, coasts or clamps when no drag is on, samples the drag velocity, and ends with
 * NotifyIfMoved. That last step stores the position which the next frame's velocity sample is
 * measured from, so it has to stay last.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/Node.h"
#include "engine/Time.h"

namespace engine::ui {

namespace {
float& At(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float At(const Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
}  // namespace

// The copied handles still refer to the source's nodes, so each one that is set goes through the
// clone map. An unset viewport stays unset and ViewNode keeps falling back to this node.
void ScrollRect::OnCloned(const CloneMap& map) {
  if (engine::Node* n = content.Get()) content = map.Map(n);
  if (engine::Node* n = viewport.Get()) viewport = map.Map(n);
}

engine::Node* ScrollRect::ViewNode() const {
  if (engine::Node* v = viewport.Get()) return v;
  return Node();
}

engine::Rect ScrollRect::ViewBounds() const { return ViewNode()->Rect().rect(); }

// Gives the axis-aligned box around the four transformed corners, so a scaled or rotated content
// is measured by the room it takes up in the view. Without content the result is a default Rect.
engine::Rect ScrollRect::ContentBounds() const {
  engine::Node* c = content.Get();
  if (!c) return {};
  engine::Node* view = ViewNode();
  // Content corners through world space into the viewport's space.
  const Affine2D toView = view->Rect().LocalToWorldMatrix().Inverse() * c->Rect().LocalToWorldMatrix();
  const auto corners = c->Rect().GetLocalCorners();
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (Vec2 p : corners) {
    const Vec2 q = toView.Apply(p);
    x0 = std::min(x0, q.x);
    y0 = std::min(y0, q.y);
    x1 = std::max(x1, q.x);
    y1 = std::max(y1, q.y);
  }
  return engine::Rect::MinMax(x0, y0, x1, y1);
}

// Returns what must be added after a move by delta to bring the content back within its limits;
// zero means the move is fine, and a disabled axis stays zero. For a view from 0 to 100 and
// content that would span -150 to 50, the far edge falls 50 short, so the offset is 50.
Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
  Vec2 offset;
  if (movementType == MovementType::Unrestricted) return offset;
  const engine::Rect view = ViewBounds();
  engine::Rect cb = ContentBounds();
  cb.x += delta.x;
  cb.y += delta.y;
  for (int axis = 0; axis < 2; ++axis) {
    if (!(axis == 0 ? horizontal : vertical)) continue;
    const float cMin = At(cb.min(), axis), cMax = At(cb.max(), axis);
    const float vMin = At(view.min(), axis), vMax = At(view.max(), axis);
    float& o = At(offset, axis);
    if (cMax - cMin <= vMax - vMin) {
      // Content smaller than the view: its start edge stays at the view's start (left / top).
      o = axis == 0 ? vMin - cMin : vMax - cMax;
    } else if (cMin > vMin) {
      o = vMin - cMin;
    } else if (cMax < vMax) {
      o = vMax - cMax;
    }
  }
  return offset;
}

// Damps an overshoot so that it grows ever more slowly and stays below viewSize, keeping its sign.
// An overshoot of 100 in a view of 100 gives (1 - 1 / 1.55) * 100, about 35.5.
float ScrollRect::RubberDelta(float over, float viewSize) {
  if (viewSize <= 0) return 0;
  return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

// Steps a critically damped spring towards target, with the polynomial standing in for e^-x. The
// caller must keep velocity between frames, since it is both input and output. A dt of zero or
// less changes nothing, which also protects the division by dt below.
float ScrollRect::SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
  smoothTime = std::max(0.0001f, smoothTime);
  if (dt <= 0) return current;
  const float omega = 2 / smoothTime;
  const float x = omega * dt;
  const float exp = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * exp;
  float output = target + (change + temp) * exp;
  // True when the step has passed the target. Output is pinned there first, so the velocity
  // becomes 0 and the spring does not swing back.
  if ((target - current > 0) == (output > target)) {
    output = target;
    velocity = (output - target) / dt;
  }
  return output;
}

// A disabled axis keeps its present coordinate, so callers can compute both axes without checking
// the flags.
void ScrollRect::SetContentAnchoredPosition(Vec2 p) {
  engine::Node* c = content.Get();
  if (!c) return;
  RectTransform& rt = c->Rect();
  if (!horizontal) p.x = rt.anchoredPosition.x;
  if (!vertical) p.y = rt.anchoredPosition.y;
  rt.anchoredPosition = p;
}

Vec2 ScrollRect::NormalizedPosition() const {
  const engine::Rect view = ViewBounds();
  const engine::Rect cb = ContentBounds();
  Vec2 out;
  for (int axis = 0; axis < 2; ++axis) {
    const float hidden = At(cb.size(), axis) - At(view.size(), axis);
    const float cMin = At(cb.min(), axis), vMin = At(view.min(), axis);
    // Content that fits has no range to divide by, so the answer is just 1 or 0, depending on
    // whether its min edge lies below the view's.
    if (hidden <= 0.001f) {
      At(out, axis) = vMin > cMin + 0.001f ? 1.0f : 0.0f;
    } else {
      // With content 300 long in a view of 100, 200 is hidden; a content min edge 50 before the
      // view's gives 0.25.
      At(out, axis) = (vMin - cMin) / hidden;
    }
  }
  return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 v) {
  SetNormalizedPosition(v.x, 0);
  SetNormalizedPosition(v.y, 1);
}

void ScrollRect::SetNormalizedPosition(float value, int axis) {
  engine::Node* c = content.Get();
  if (!c) return;
  const engine::Rect view = ViewBounds();
  const engine::Rect cb = ContentBounds();
  const float hidden = At(cb.size(), axis) - At(view.size(), axis);
  // Content that fits the view has one resting place; the bounds keep it there.
  if (hidden <= 0) return;
  // The inverse of NormalizedPosition: 0.25 with 200 hidden puts the content's min edge 50 before
  // the view's.
  const float wantedMin = At(view.min(), axis) - value * hidden;
  const float delta = wantedMin - At(cb.min(), axis);
  if (std::fabs(delta) <= 0.0001f) return;
  // Deltas in view space equal anchored-position deltas while content and view share a scale.
  const Affine2D viewToParent =
      c->Parent() ? (c->Parent()->Rect().LocalToWorldMatrix().Inverse() * ViewNode()->Rect().LocalToWorldMatrix())
                  : ViewNode()->Rect().LocalToWorldMatrix();
  const Vec2 d = viewToParent.ApplyVector(axis == 0 ? Vec2{delta, 0} : Vec2{0, delta});
  RectTransform& rt = c->Rect();
  rt.anchoredPosition += d;
  // Leftover inertia on this axis would carry the content away from the position just set.
  At(_velocity, axis) = 0;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
  (void)e;
  // Coasting stops here, before a drag begins, so old motion does not mix with the new one.
  _velocity = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  engine::Node* c = content.Get();
  if (!c) return;
  Vec2 local;
  // If the pointer cannot be mapped into the view, _dragging stays unset and OnDrag ignores the
  // moves that follow.
  if (!ViewNode()->Rect().ScreenPointToLocal(e.position, &local)) return;
  _pointerStart = local;
  _contentStart = c->Rect().anchoredPosition;
  _dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  engine::Node* c = content.Get();
  if (!_dragging || !c) return;
  Vec2 local;
  if (!ViewNode()->Rect().ScreenPointToLocal(e.position, &local)) return;
  // Pointer travel in view space, carried into the content's parent space.
  const Affine2D viewToParent =
      c->Parent() ? (c->Parent()->Rect().LocalToWorldMatrix().Inverse() * ViewNode()->Rect().LocalToWorldMatrix())
                  : ViewNode()->Rect().LocalToWorldMatrix();
  // Measured from the start of the drag, not from the last move, so rounding and rubber-band
  // damping do not build up.
  Vec2 position = _contentStart + viewToParent.ApplyVector(local - _pointerStart);
  // CalculateOffset reads the content where it is now, so it needs the step from there, not the
  // target position.
  const Vec2 offset = CalculateOffset(position - c->Rect().anchoredPosition);
  position += offset;
  // The offset has just put the content on its limit. Subtracting the damped overshoot lets it
  // stretch past again: a pull 100 too far in a view of 100 shows about 35.5.
  if (movementType == MovementType::Elastic) {
    const engine::Rect view = ViewBounds();
    if (offset.x != 0) position.x -= RubberDelta(offset.x, view.width);
    if (offset.y != 0) position.y -= RubberDelta(offset.y, view.height);
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
  (void)e;
  _dragging = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
  engine::Node* c = content.Get();
  if (!c) return;
  Vec2 delta = e.scrollDelta;
  // Wheel "down" scrolls the list up; a horizontal-only area takes the vertical wheel too.
  delta.y *= -1;
  if (!vertical && horizontal && std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
  Vec2 position = c->Rect().anchoredPosition + Vec2{-delta.x, delta.y} * (scrollSensitivity * 40);
  // Elastic content may be wheeled past its limit here; LateUpdate springs it back.
  if (movementType == MovementType::Clamped) position += CalculateOffset(position - c->Rect().anchoredPosition);
  SetContentAnchoredPosition(position);
}

// Makes the next NotifyIfMoved only record a baseline, so enabling does not raise onValueChanged
// by itself.
void ScrollRect::OnEnable() { _hasPrev = false; }

// Clears drag and velocity so that neither resumes when the component is enabled again.
void ScrollRect::OnDisable() {
  _dragging = false;
  _velocity = {};
}

void ScrollRect::LateUpdate() {
  engine::Node* c = content.Get();
  if (!c) return;
  // Unscaled time keeps scrolling alive while game time is slowed or paused.
  const float dt = Time::UnscaledDeltaTime();
  const Vec2 offset = CalculateOffset({});
  if (!_dragging && (offset != Vec2{} || _velocity != Vec2{})) {
    Vec2 position = c->Rect().anchoredPosition;
    for (int axis = 0; axis < 2; ++axis) {
      if (movementType == MovementType::Elastic && At(offset, axis) != 0) {
        float speed = At(_velocity, axis);
        // The target is the resting position, present plus offset. The spring starts from the
        // current velocity, so a fling past the edge runs into it without a jump.
        At(position, axis) =
            SmoothDamp(At(position, axis), At(position, axis) + At(offset, axis), speed, elasticity, dt);
        if (std::fabs(speed) < 1) speed = 0;
        At(_velocity, axis) = speed;
      } else if (inertia) {
        // Raising the rate to dt makes the decay independent of frame rate: at 0.135, a speed of
        // 100 drops to about 37 after half a second. Speeds under 1 are cut to 0, since the decay
        // alone would not reach it.
        At(_velocity, axis) *= std::pow(decelerationRate, dt);
        if (std::fabs(At(_velocity, axis)) < 1) At(_velocity, axis) = 0;
        At(position, axis) += At(_velocity, axis) * dt;
      } else {
        At(_velocity, axis) = 0;
      }
    }
    if (movementType == MovementType::Clamped) {
      const Vec2 clamp = CalculateOffset(position - c->Rect().anchoredPosition);
      position += clamp;
    }
    SetContentAnchoredPosition(position);
  }
  if (_dragging && inertia && dt > 0) {
    const Vec2 now = c->Rect().anchoredPosition;
    const Vec2 fresh = (now - _prevPosition) / dt;
    // Blending smooths uneven pointer moves: at 60 frames per second each sample weighs about a
    // sixth, and from a dt of 0.1 upwards it replaces the old velocity. The result is the speed
    // the content coasts with after release.
    _velocity = Vec2::Lerp(_velocity, fresh, std::min(1.0f, dt * 10));
  }
  NotifyIfMoved();
}

void ScrollRect::NotifyIfMoved() {
  engine::Node* c = content.Get();
  if (!c) return;
  const engine::Rect view = ViewBounds();
  const engine::Rect cb = ContentBounds();
  const Vec2 pos = c->Rect().anchoredPosition;
  // A resized content or view counts as a move too, because it can change the normalized position
  // while the anchored one stays put.
  const bool moved = !_hasPrev || pos != _prevPosition || !(cb == _prevContent) || !(view == _prevView);
  const bool first = !_hasPrev;
  _prevPosition = pos;
  _prevContent = cb;
  _prevView = view;
  _hasPrev = true;
  // The new state is stored before listeners run, so a listener that moves the content causes
  // another event at the next check.
  if (moved && !first) onValueChanged.Invoke(NormalizedPosition());
}

}  // namespace engine::ui
