/*
 * Builds a row of size buttons and keeps one of them as the selection. A click and Reset both end
 * in SelectButton, which hides the panel, recolours the buttons and stores the size; a click on a
 * new button also raises OnFilterChanged. Until a first selection the size is 0.
 */
#include "menus/LevelFilterUI.h"

#include <string>

#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "popups/PopupParts.h"
#include "style/Style.h"

namespace game {

LevelFilterUI* LevelFilterUI::Create(engine::Node* parent, const std::vector<int>& sizes) {
  auto* root = engine::Node::Create("level_filter", parent);
  // Each button takes 160 plus 20 spacing, so 3 sizes give a 600 unit panel holding 520 units of
  // buttons and gaps, with 40 left at each end.
  root->Rect().sizeDelta = {static_cast<float>(sizes.size()) * 180 + 60, 180};
  auto* bg = root->AddComponent<engine::Image>(style::RoundedSprite(), style::kPanel);
  bg->type = engine::Image::Type::Sliced;
  auto* layout = root->AddComponent<engine::ui::HorizontalLayoutGroup>();
  layout->spacing = 20;
  layout->childAlignment = engine::ui::Alignment::MiddleCenter;
  layout->childForceExpandWidth = false;
  layout->childForceExpandHeight = false;
  auto* ui = root->AddComponent<LevelFilterUI>();
  for (int size : sizes) {
    const std::string label = std::to_string(size);
    engine::ui::Button* b =
        style::MakeButton(root, "btn_size_" + label, "txt_size", label, style::kSecondary, {160, 120});
    auto* fb = b->Node()->AddComponent<LevelFilterButton>(size);
    fb->button = b;
    fb->image = b->Node()->GetComponent<engine::Image>();
    ui->_buttons.push_back(fb);
  }
  ui->BindButtons();
  return ui;
}

void LevelFilterUI::BindButtons() {
  for (LevelFilterButton* b : _buttons) {
    if (b && b->button) popup_parts::Bind(b->button, [this, b] { SelectButton(b, true); });
  }
}

void LevelFilterUI::SelectButton(LevelFilterButton* button, bool invokeEvent) {
  Hide();
  // The panel is already hidden by now, so picking the current button again just closes it, with
  // no event.
  if (!button || button == _selectedButton) return;
  for (LevelFilterButton* b : _buttons) {
    if (b && b->image) b->image->color = _normalColor;
  }
  if (button->image) button->image->color = _selectedColor;
  _selectedButton = button;
  _currentSize = button->size;
  // Raised last, so a listener that reads CurrentSize or SelectedButton gets the new choice.
  if (invokeEvent) OnFilterChanged.Invoke(_currentSize);
}

void LevelFilterUI::Reset() {
  // Goes through SelectButton, so it hides the panel too; without buttons nothing changes.
  if (!_buttons.empty()) SelectButton(_buttons.front(), false);
}

void LevelFilterUI::Show() { Node()->SetActive(true); }

void LevelFilterUI::Hide() { Node()->SetActive(false); }

}  // namespace game
