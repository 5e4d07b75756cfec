/*
 * Measures a node's children and places them in a row or column. A group is itself an ILayoutSize,
 * so GetLayoutSizes on a nested group measures that group's children in turn. Rebuild collects
 * both axes, runs LayoutAxis on them and writes the slots to the children's rects. Collect refills
 * the shared _children and _items buffers, so their contents hold only until the next call.
 * ContentSizeFitter applies the same measurements to its own node.
 */
#include "engine/ui/LayoutGroup.h"

#include <algorithm>

#include "engine/Node.h"

namespace engine::ui {

bool IgnoresLayout(const Node& node) {
  const auto* le = node.GetComponent<LayoutElement>();
  return le && le->Enabled() && le->ignoreLayout;
}

LayoutSizes GetLayoutSizes(const Node& node, int axis) {
  // -1 is the "no opinion" answer, so it loses to a real one in std::max and becomes 0 at the end
  // if nobody answers.
  float min = -1, preferred = -1, flexible = -1;
  const LayoutElement* element = nullptr;
  for (const auto& c : node.Components()) {
    if (c->IsDestroyed() || !c->Enabled()) continue;
    if (auto* le = dynamic_cast<const LayoutElement*>(c.get())) {
      // Only remembered here and applied after the loop, so its place among the components does
      // not matter. With several enabled ones the last wins.
      element = le;
      continue;
    }
    if (auto* src = dynamic_cast<const ILayoutSize*>(c.get())) {
      min = std::max(min, src->LayoutMin(axis));
      preferred = std::max(preferred, src->LayoutPreferred(axis));
      flexible = std::max(flexible, src->LayoutFlexible(axis));
    }
  }
  if (element) {
    if (element->Min(axis) >= 0) min = element->Min(axis);
    // A set value replaces the widgets' answer even when it is smaller: a preferred width of 120
    // with an override of 80 counts as 80, unless min then raises it again.
    if (element->Preferred(axis) >= 0) preferred = element->Preferred(axis);
    if (element->Flexible(axis) >= 0) flexible = element->Flexible(axis);
  }
  LayoutSizes s{std::max(0.0f, min), std::max(0.0f, preferred), std::max(0.0f, flexible)};
  s.preferred = std::max(s.preferred, s.min);
  return s;
}

namespace {
float HorizontalFactor(Alignment a) {
  // The value is read as a grid of three columns, row by row: 5 % 3 = 2 gives 1 (right), while 5 /
  // 3 = 1 gives 0.5 (middle) in VerticalFactor.
  const int i = static_cast<int>(a) % 3;
  return i == 0 ? 0.0f : i == 1 ? 0.5f : 1.0f;
}
// From the top: upper 0, middle 0.5, lower 1.
float VerticalFactor(Alignment a) {
  const int i = static_cast<int>(a) / 3;
  return i == 0 ? 0.0f : i == 1 ? 0.5f : 1.0f;
}
}  // namespace

AxisSettings LayoutGroup::Settings(int axis) const {
  AxisSettings s;
  if (axis == 0) {
    s.paddingStart = padding.left;
    s.paddingEnd = padding.right;
    s.alignment = HorizontalFactor(childAlignment);
    s.controlSize = childControlWidth;
    s.forceExpand = childForceExpandWidth;
  } else {
    s.paddingStart = padding.top;
    s.paddingEnd = padding.bottom;
    s.alignment = VerticalFactor(childAlignment);
    s.controlSize = childControlHeight;
    s.forceExpand = childForceExpandHeight;
  }
  s.spacing = spacing;
  return s;
}

void LayoutGroup::Collect(int axis, std::vector<LayoutItem>& items) const {
  _children.clear();
  items.clear();
  const engine::Node* self = Node();
  if (!self) return;
  for (const auto& child : self->Children()) {
    if (!child->ActiveSelf() || child->IsDestroyPending() || IgnoresLayout(*child)) continue;
    _children.push_back(child.get());
  }
  // Reversing the children rather than their positions leaves padding and alignment on their usual
  // sides.
  if (reverseArrangement) std::reverse(_children.begin(), _children.end());
  for (engine::Node* child : _children) {
    const LayoutSizes z = GetLayoutSizes(*child, axis);
    const Vec2 size = child->Rect().Size();
    items.push_back({z.min, z.preferred, z.flexible, axis == 0 ? size.x : size.y});
  }
}

float LayoutGroup::LayoutMin(int axis) const {
  Collect(axis, _items[axis]);
  // The comparison is true for height in a vertical group and for width in a horizontal one, which
  // is the stacking axis.
  return SumAxis(_items[axis], Settings(axis), (axis == 1) == _vertical).min;
}

float LayoutGroup::LayoutPreferred(int axis) const {
  Collect(axis, _items[axis]);
  return SumAxis(_items[axis], Settings(axis), (axis == 1) == _vertical).preferred;
}

float LayoutGroup::LayoutFlexible(int axis) const {
  Collect(axis, _items[axis]);
  return SumAxis(_items[axis], Settings(axis), (axis == 1) == _vertical).flexible;
}

void LayoutGroup::Rebuild() {
  engine::Node* self = Node();
  if (!self) return;
  const Vec2 size = self->Rect().Size();
  for (int axis = 0; axis < 2; ++axis) {
    // The child filter does not depend on the axis, so both passes list the same children in the
    // same order and index i means one child in _children and in both _slots.
    Collect(axis, _items[axis]);
    LayoutAxis(_items[axis], axis == 0 ? size.x : size.y, Settings(axis), (axis == 1) == _vertical, _slots[axis]);
  }
  for (size_t i = 0; i < _children.size(); ++i) {
    RectTransform& rt = _children[i]->Rect();
    const float w = _slots[0][i].size, h = _slots[1][i].size;
    // Point anchors at the parent's top-left corner; offsets grow right and down.
    rt.anchorMin = {0, 1};
    rt.anchorMax = {0, 1};
    // With both anchors on one point, sizeDelta is the size itself. The position is that of the
    // pivot, whose y counts from the bottom: offset (10, 20), size 40 x 30 and a centred pivot
    // give (30, -35).
    rt.sizeDelta = {w, h};
    rt.anchoredPosition = {_slots[0][i].offset + w * rt.pivot.x, -(_slots[1][i].offset + h * (1 - rt.pivot.y))};
  }
}

void LayoutGroup::LateUpdate() { Rebuild(); }

void ContentSizeFitter::Apply() {
  engine::Node* self = Node();
  if (!self) return;
  for (int axis = 0; axis < 2; ++axis) {
    const Fit fit = axis == 0 ? horizontalFit : verticalFit;
    if (fit == Fit::Unconstrained) continue;
    // Measures the fitter's own node, so a layout group or LayoutElement beside it supplies the
    // size. The fitter is no ILayoutSize and does not feed its own result back.
    const LayoutSizes z = GetLayoutSizes(*self, axis);
    self->Rect().SetSizeWithCurrentAnchors(axis == 0 ? RectTransform::Axis::Horizontal : RectTransform::Axis::Vertical,
                                           fit == Fit::MinSize ? z.min : z.preferred);
  }
}

void ContentSizeFitter::LateUpdate() { Apply(); }

}  // namespace engine::ui
