#pragma once
// A value between min and max picked by dragging along the slider. The fill node's anchors follow
// the value (0..value of the track) and the handle's anchors sit at the value.
#include "engine/ui/Event.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Slider : public Selectable, public IInitializePotentialDragHandler, public IDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  Event<float> onValueChanged;
  NodeHandle fillRect;
  NodeHandle handleRect;
  Direction direction = Direction::LeftToRight;
  bool wholeNumbers = false;

  Slider() = default;
  Slider(const Slider& o) = default;

  float MinValue() const { return _min; }
  float MaxValue() const { return _max; }
  void SetMinValue(float v);
  void SetMaxValue(float v);
  float Value() const { return _value; }
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float NormalizedValue() const;
  void SetNormalizedValue(float t);

  void OnPointerDown(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEnable() override;

 protected:
  void OnCloned(const CloneMap& map) override;

 private:
  void Set(float v, bool notify);
  float Clamp(float v) const;
  void UpdateVisuals();
  void ValueFromPointer(Vec2 screen);
  bool Reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
  int Axis() const { return direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1; }

  float _min = 0, _max = 1, _value = 0;
};

}  // namespace engine::ui
