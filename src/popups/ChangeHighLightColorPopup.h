#pragma once
// Picks the highlight colour of filled cells. Reset shows the default colour without saving; Save
// stores the picked colour and the board recolours at once.
#include "popups/Popup.h"

namespace engine {
class Node;
}

namespace game {

class ColorPickerUI;

class ChangeHighLightColorPopup : public Popup {
 public:
  ChangeHighLightColorPopup() = default;
  ChangeHighLightColorPopup(const ChangeHighLightColorPopup&) = default;

  // The template: panel with "txt_title", "btn_close", "color_picker" (see ColorPickerUI) and
  // "buttons/btn_reset", "buttons/btn_save".
  static ChangeHighLightColorPopup* Build(engine::Node* parent);

  void OnResetClicked();
  void OnSaveClicked();
  void OnWillShow() override;

  ColorPickerUI* Picker() const;

 protected:
  void Awake() override;
};

}  // namespace game
