#pragma once
// A spacer in menus and popups sized to one edge of the platform safe area, by the same factors the
// game screen's layout uses, so spacers and the board agree on how much room a notch takes.
#include <cstdint>

#include "board/VisualHelper.h"
#include "engine/Component.h"
#include "engine/ui/LayoutElement.h"

namespace game {

enum class SafeAreaPosition : std::int32_t { None = 0, Top = 1, Bottom = 2, Left = 3, Right = 4 };

class SafeAreaSpace : public engine::Component {
 public:
  // element: the layout element it sizes (null: the one on its node, added if missing).
  explicit SafeAreaSpace(SafeAreaPosition position = SafeAreaPosition::None,
                         engine::ui::LayoutElement* element = nullptr)
      : _position(position), _layoutElement(element) {}

  SafeAreaPosition Position() const { return _position; }
  void SetPosition(SafeAreaPosition position);
  // From the platform's screen.
  void UpdatePreferredSize();
  void UpdatePreferredSize(const ScreenMetrics& screen);

  // Preferred (width, height) for a spacer at that edge.
  struct Size {
    float preferredWidth = 0, preferredHeight = 0, minHeight = -1;
  };
  static Size Compute(SafeAreaPosition position, const ScreenMetrics& screen);

 protected:
  void Awake() override { UpdatePreferredSize(); }

 private:
  SafeAreaPosition _position;
  engine::ui::LayoutElement* _layoutElement;
};

}  // namespace game
