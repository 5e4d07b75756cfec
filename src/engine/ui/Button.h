#pragma once
// A tappable control: onClick runs when a press is released over it without having turned into a drag.
#include "engine/ui/Event.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Button : public Selectable, public IPointerClickHandler {
 public:
  Event<> onClick;
  // Finger down on the button / lifted again (wherever it is then): for hold-to-repeat controls.
  Event<> onPress;
  Event<> onRelease;

  Button() = default;
  Button(const Button&) = default;

  // Clicks from code (keyboard shortcuts, scripts); ignored when not interactable.
  void Click();
  void OnPointerClick(PointerEventData& e) override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;

 private:
  bool _down = false;
};

}  // namespace engine::ui
