/*
 * Turns pointer events into onClick, onPress and onRelease; _down pairs a release with an accepted
 * press, so onRelease still fires if the button stops being interactable meanwhile.
 */
#include "engine/ui/Button.h"

namespace engine::ui {

void Button::Click() {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData& e) {
  (void)e;
  Click();
}

void Button::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (!IsInteractable()) return;
  _down = true;
  onPress.Invoke();
}

void Button::OnPointerUp(PointerEventData& e) {
  Selectable::OnPointerUp(e);
  if (!_down) return;
  _down = false;
  onRelease.Invoke();
}

}  // namespace engine::ui
