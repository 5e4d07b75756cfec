#pragma once
// Horizontal and vertical layout groups: place the active children of a node side by side or stacked,
// with padding, spacing, child alignment, and optional control / force-expand of child sizes. Layout
// runs in the late-update phase (and on demand with Rebuild()); children get top-left anchors.
#include <vector>

#include "engine/Component.h"
#include "engine/text/TextLayout.h"
#include "engine/ui/LayoutCalc.h"
#include "engine/ui/LayoutElement.h"

namespace engine::ui {

using Alignment = text::TextAnchor;

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public Component, public ILayoutSize {
 public:
  Padding padding;
  float spacing = 0;
  Alignment childAlignment = Alignment::UpperLeft;
  bool childControlWidth = false, childControlHeight = false;
  bool childForceExpandWidth = true, childForceExpandHeight = true;
  bool reverseArrangement = false;

  // Places the children now.
  void Rebuild();
  void LateUpdate() override;

  float LayoutMin(int axis) const override;
  float LayoutPreferred(int axis) const override;
  float LayoutFlexible(int axis) const override;

 protected:
  explicit LayoutGroup(bool vertical) : _vertical(vertical) {}
  LayoutGroup(const LayoutGroup&) = default;

 private:
  void Collect(int axis, std::vector<LayoutItem>& items) const;
  AxisSettings Settings(int axis) const;
  bool _vertical;
  // Scratch buffers, kept between frames so a layout pass does not allocate.
  mutable std::vector<engine::Node*> _children;
  mutable std::vector<LayoutItem> _items[2];
  std::vector<LayoutSlot> _slots[2];
};

class HorizontalLayoutGroup : public LayoutGroup {
 public:
  HorizontalLayoutGroup() : LayoutGroup(false) {}
  HorizontalLayoutGroup(const HorizontalLayoutGroup&) = default;
};

class VerticalLayoutGroup : public LayoutGroup {
 public:
  VerticalLayoutGroup() : LayoutGroup(true) {}
  VerticalLayoutGroup(const VerticalLayoutGroup&) = default;
};

// Resizes its own node to its content's preferred (or min) size, e.g. the content of a scroll list.
class ContentSizeFitter : public Component {
 public:
  enum class Fit { Unconstrained, MinSize, PreferredSize };
  Fit horizontalFit = Fit::Unconstrained;
  Fit verticalFit = Fit::Unconstrained;
  void Apply();
  void LateUpdate() override;
};

}  // namespace engine::ui
