/*
 * Turns anchors, pivot, offsets and size into rectangles, matrices and world positions, and solves
 * the same formulas backwards for the setters. The static Compute helpers hold the maths, while
 * the member functions supply the parent rect through ParentRect. Nothing is cached: rect() asks
 * the parent for its rect and so on up to the root, which takes the screen, so a query costs more
 * the deeper the node sits.
 */
#include "engine/RectTransform.h"

#include "engine/Node.h"
#include "platform/Screen.h"

namespace engine {

// A layout field added to the class must be added here too, or copies drop it.
RectTransform& RectTransform::operator=(const RectTransform& o) {
  if (this == &o) return *this;
  anchorMin = o.anchorMin;
  anchorMax = o.anchorMax;
  pivot = o.pivot;
  anchoredPosition = o.anchoredPosition;
  sizeDelta = o.sizeDelta;
  localScale = o.localScale;
  localRotation = o.localRotation;
  return *this;
}

// The local origin is the pivot, so the corner is negative: anchors 0..1 in a 200 wide parent with
// sizeDelta -20 and pivot 0.5 give width 180 starting at -90.
Rect RectTransform::ComputeRect(const RectTransform& rt, const Rect& parent) {
  const float w = (rt.anchorMax.x - rt.anchorMin.x) * parent.width + rt.sizeDelta.x;
  const float h = (rt.anchorMax.y - rt.anchorMin.y) * parent.height + rt.sizeDelta.y;
  return {-rt.pivot.x * w, -rt.pivot.y * h, w, h};
}

// parent.x is included because the parent's origin is its pivot, not its corner. With parent x
// -100, width 200, anchors 0..1 and pivot 0.25, the reference point is -50.
Vec2 RectTransform::ComputeLocalPosition(const RectTransform& rt, const Rect& parent) {
  // Anchor reference point: the anchors' corners interpolated by the pivot.
  const float ax = parent.x + parent.width * (rt.anchorMin.x + (rt.anchorMax.x - rt.anchorMin.x) * rt.pivot.x);
  const float ay = parent.y + parent.height * (rt.anchorMin.y + (rt.anchorMax.y - rt.anchorMin.y) * rt.pivot.y);
  return {ax + rt.anchoredPosition.x, ay + rt.anchoredPosition.y};
}

Affine2D RectTransform::ComputeLocalMatrix(const RectTransform& rt, const Rect& parent) {
  return Affine2D::TRS(ComputeLocalPosition(rt, parent), rt.localRotation, rt.localScale);
}

Rect RectTransform::ParentRect() const {
  const Node* parent = _node ? _node->Parent() : nullptr;
  if (parent) return parent->Rect().rect();
  return {0, 0, static_cast<float>(platform::Screen::Width()), static_cast<float>(platform::Screen::Height())};
}

Rect RectTransform::rect() const { return ComputeRect(*this, ParentRect()); }

// With anchoredPosition 10, sizeDelta 100 and pivot 0.5 the offsets are -40 and 60; their
// difference is sizeDelta.
Vec2 RectTransform::offsetMin() const { return anchoredPosition - Vec2::Scale(sizeDelta, pivot); }
Vec2 RectTransform::offsetMax() const { return anchoredPosition + Vec2::Scale(sizeDelta, Vec2{1, 1} - pivot); }

// Moves one corner and keeps offsetMax. Going from -40 to -20 in the example above makes sizeDelta
// 80 and anchoredPosition 20, and 20 + 40 is still 60.
void RectTransform::SetOffsetMin(Vec2 v) {
  const Vec2 offset = v - offsetMin();
  sizeDelta -= offset;
  anchoredPosition += Vec2::Scale(offset, Vec2{1, 1} - pivot);
}

void RectTransform::SetOffsetMax(Vec2 v) {
  const Vec2 offset = v - offsetMax();
  sizeDelta += offset;
  anchoredPosition += Vec2::Scale(offset, pivot);
}

// ComputeRect solved for sizeDelta on one axis. The position is untouched, so the rectangle grows
// about its pivot.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const Rect parent = ParentRect();
  if (axis == Axis::Horizontal)
    sizeDelta.x = size - parent.width * (anchorMax.x - anchorMin.x);
  else
    sizeDelta.y = size - parent.height * (anchorMax.y - anchorMin.y);
}

// Both anchors collapse onto the edge. For Right with inset 10, size 50 and pivot 0.5 the pivot
// lands at -35, which puts the right side at -10.
void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  const bool vertical = edge == Edge::Top || edge == Edge::Bottom;
  const bool fromEnd = edge == Edge::Top || edge == Edge::Right;
  const float anchor = fromEnd ? 1.0f : 0.0f;
  float& aMin = vertical ? anchorMin.y : anchorMin.x;
  float& aMax = vertical ? anchorMax.y : anchorMax.x;
  aMin = aMax = anchor;
  const float p = vertical ? pivot.y : pivot.x;
  (vertical ? sizeDelta.y : sizeDelta.x) = size;
  (vertical ? anchoredPosition.y : anchoredPosition.x) = fromEnd ? -inset - size * (1 - p) : inset + size * p;
}

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {0, 0};
  anchoredPosition = {0, 0};
}

Vec2 RectTransform::LocalPosition() const { return ComputeLocalPosition(*this, ParentRect()); }

// The anchor reference point does not depend on anchoredPosition, so adding the difference lands
// exactly on p.
void RectTransform::SetLocalPosition(Vec2 p) { anchoredPosition += p - LocalPosition(); }

Affine2D RectTransform::LocalMatrix() const { return ComputeLocalMatrix(*this, ParentRect()); }

Affine2D RectTransform::LocalToWorldMatrix() const {
  const Node* parent = _node ? _node->Parent() : nullptr;
  const Affine2D local = LocalMatrix();
  return parent ? parent->Rect().LocalToWorldMatrix() * local : local;
}

// Only the parent's matrix applies, since this node's own scale and rotation leave its pivot in
// place.
Vec2 RectTransform::Position() const {
  const Node* parent = _node ? _node->Parent() : nullptr;
  const Vec2 local = LocalPosition();
  return parent ? parent->Rect().LocalToWorldMatrix().Apply(local) : local;
}

void RectTransform::SetPosition(Vec2 world) {
  const Node* parent = _node ? _node->Parent() : nullptr;
  Vec2 local = world;
  // With a parent matrix that has no inverse, the node stays where it is.
  if (parent && !parent->Rect().WorldToLocal(world, &local)) return;
  SetLocalPosition(local);
}

// On failure *local is left unwritten, so callers must check the result before reading it.
bool RectTransform::WorldToLocal(Vec2 world, Vec2* local) const {
  bool ok = false;
  const Affine2D inv = LocalToWorldMatrix().Inverse(&ok);
  if (ok && local) *local = inv.Apply(world);
  return ok;
}

std::array<Vec2, 4> RectTransform::GetLocalCorners() const {
  const Rect r = rect();
  return {Vec2{r.xMin(), r.yMin()}, Vec2{r.xMin(), r.yMax()}, Vec2{r.xMax(), r.yMax()}, Vec2{r.xMax(), r.yMin()}};
}

std::array<Vec2, 4> RectTransform::GetWorldCorners() const {
  const Affine2D m = LocalToWorldMatrix();
  auto corners = GetLocalCorners();
  for (auto& c : corners) c = m.Apply(c);
  return corners;
}

Rect RectTransform::WorldRect() const {
  const auto c = GetWorldCorners();
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const auto& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return Rect::MinMax(x0, y0, x1, y1);
}

// Testing in local space is exact for a rotated rectangle, where WorldRect would also accept its
// empty corners.
bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
  Vec2 local;
  return WorldToLocal(screen, &local) && rect().Contains(local);
}

}  // namespace engine
