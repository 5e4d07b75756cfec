#pragma once
// Clips the graphics below its node (not its own) to its rectangle, and keeps touches outside it from
// reaching them. With rotation the clip is the rectangle's screen bounds.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class RectMask : public Component {
 public:
  // Insets of the clip inside the rect, in layout units (left, bottom, right, top).
  float paddingLeft = 0, paddingBottom = 0, paddingRight = 0, paddingTop = 0;

  RectMask() = default;
  RectMask(const RectMask&) = default;
  // The clip in local coordinates of its node.
  engine::Rect ClipRect() const;
};

}  // namespace engine
