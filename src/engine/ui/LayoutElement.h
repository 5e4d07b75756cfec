#pragma once
// Sizes a node reports to the layout group that places it. LayoutElement overrides them per node;
// widgets with a natural size (Text, nested groups, Image with a sprite) implement ILayoutSize.
#include "engine/Component.h"

namespace engine {
class Node;
}

namespace engine::ui {

// axis 0 = width, 1 = height. A negative value means "no opinion".
class ILayoutSize {
 public:
  virtual ~ILayoutSize() = default;
  virtual float LayoutMin(int axis) const {
    (void)axis;
    return -1;
  }
  virtual float LayoutPreferred(int axis) const = 0;
  virtual float LayoutFlexible(int axis) const {
    (void)axis;
    return -1;
  }
};

class LayoutElement : public Component {
 public:
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;

  float Min(int axis) const { return axis == 0 ? minWidth : minHeight; }
  float Preferred(int axis) const { return axis == 0 ? preferredWidth : preferredHeight; }
  float Flexible(int axis) const { return axis == 0 ? flexibleWidth : flexibleHeight; }
};

struct LayoutSizes {
  float min = 0, preferred = 0, flexible = 0;
};

// What a layout group sees of a node on one axis: a LayoutElement's values where set, else the
// largest answer of the node's ILayoutSize components, else 0. Preferred is never below min.
LayoutSizes GetLayoutSizes(const Node& node, int axis);
bool IgnoresLayout(const Node& node);

}  // namespace engine::ui
