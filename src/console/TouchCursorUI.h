#pragma once
// The screen-recording cursor: a marker under every finger on the screen (the mouse's left button
// counts as a finger on desktops), so a recording of play shows where it was touched. Drawn above
// everything and never a touch target; off until the console's cursor command turns it on.
#include <array>

#include "engine/Component.h"

namespace engine {
class Node;
}

namespace game {

class TouchCursorUI : public engine::Component {
 public:
  static constexpr int kSortingOrder = 32100;  // above the console itself
  static constexpr int kMarkers = 10;          // fingers beyond this are not drawn
  static constexpr float kSize = 110;

  static TouchCursorUI* Create();

  bool IsOn() const { return _on; }
  void SetOn(bool on);
  // Markers shown in the last frame.
  int Shown() const { return _shown; }

  void LateUpdate() override;

 private:
  std::array<engine::Node*, kMarkers> _markers{};
  bool _on = false;
  int _shown = 0;
};

}  // namespace game
