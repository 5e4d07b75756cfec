#pragma once
// Picks the highlight colour of filled cells. Reset shows the default colour without saving; Save
// stores the picked colour and the board recolours at once.
#include <tuple>

#include "popups/Popup.h"

namespace engine {
class CloneMap;
class Image;
class Node;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine

namespace game {

class ColorPickerUI;

class ChangeHighLightColorPopup : public Popup {
 public:
  struct Parts {
    engine::ui::Button* close = nullptr;
    ColorPickerUI* picker = nullptr;
    engine::ui::Button* reset = nullptr;
    engine::ui::Button* save = nullptr;
    auto Tie() { return std::tie(close, picker, reset, save); }
  };

  explicit ChangeHighLightColorPopup(const Parts& parts) : _parts(parts) {}
  ChangeHighLightColorPopup(const ChangeHighLightColorPopup&) = default;

  // The template: panel with "txt_title", "btn_close", "color_picker" (see ColorPickerUI) and
  // "buttons/btn_reset", "buttons/btn_save".
  static ChangeHighLightColorPopup* Build(engine::Node* parent);

  void OnResetClicked();
  void OnSaveClicked();
  void OnClosePressed();
  void OnWillShow() override;
  std::vector<std::size_t> MissingParts() override;

  ColorPickerUI* Picker() const { return _parts.picker; }

 protected:
  void Awake() override;
  void OnCloned(const engine::CloneMap& map) override;

 private:
  Parts _parts;
};

}  // namespace game
