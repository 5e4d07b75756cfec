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

}  // namespace engine::ui
