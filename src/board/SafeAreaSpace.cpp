/*
 * Sizes a spacer to one screen edge's safe-area inset, converted from screen pixels to layout
 * units. Compute works from the edge and the metrics alone, and UpdatePreferredSize writes its
 * result to the layout element, found or added on first use and then kept.
 */
#include "board/SafeAreaSpace.h"

#include "engine/Node.h"

namespace game {

SafeAreaSpace::Size SafeAreaSpace::Compute(SafeAreaPosition position, const ScreenMetrics& screen) {
  // Below 9:16 the layout keeps width 1080 and grows in height. On 1440x3200 the ratio is 0.45 and
  // a is 1.25, so sy = 2400 / 3200 = 0.75 and a 100 px top inset becomes 75 units.
  const float ratio = screen.width / screen.height;
  const bool narrow = ratio < 0.5625f;
  const float a = 0.5625f / ratio;
  const float sy = (narrow ? a * 1920 : 1920) / screen.height;
  const float sx = (narrow ? 1080 : a * 1080) / screen.width;
  const engine::Rect& safe = screen.safeArea;
  Size s;
  switch (position) {
    case SafeAreaPosition::Top:
      // safe.y counts from the bottom, so the top inset is what remains above the rectangle.
      s.preferredHeight = sy * (screen.height - safe.height - safe.y);
      s.minHeight = s.preferredHeight;
      break;
    case SafeAreaPosition::Bottom:
      s.preferredHeight = sy * safe.y;
      s.minHeight = s.preferredHeight;
      break;
    case SafeAreaPosition::Left: s.preferredWidth = sx * safe.x; break;
    case SafeAreaPosition::Right: s.preferredWidth = sx * (screen.width - safe.width - safe.x); break;
    case SafeAreaPosition::None: break;
  }
  return s;
}

void SafeAreaSpace::SetPosition(SafeAreaPosition position) {
  _position = position;
  UpdatePreferredSize();
}

void SafeAreaSpace::UpdatePreferredSize() { UpdatePreferredSize(ScreenMetrics::Current()); }

void SafeAreaSpace::UpdatePreferredSize(const ScreenMetrics& screen) {
  if (!_layoutElement) {
    _layoutElement = Node()->GetComponent<engine::ui::LayoutElement>();
    if (!_layoutElement) _layoutElement = Node()->AddComponent<engine::ui::LayoutElement>();
  }
  const Size s = Compute(_position, screen);
  _layoutElement->preferredWidth = s.preferredWidth;
  _layoutElement->preferredHeight = s.preferredHeight;
  // Left, Right and None leave minHeight at -1, and the element then keeps its own minimum.
  if (s.minHeight >= 0) _layoutElement->minHeight = s.minHeight;
}

}  // namespace game
