#pragma once
// A tappable control: onClick runs when a press is released over it without having turned into a drag.
#include "engine/ui/Event.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Button : public Selectable, public IPointerClickHandler {
 public:
  Event<> onClick;

  Button() = default;
  Button(const Button&) = default;

  // Clicks from code (keyboard shortcuts, scripts); ignored when not interactable.
  void Click();
  void OnPointerClick(PointerEventData& e) override;
};

}  // namespace engine::ui
