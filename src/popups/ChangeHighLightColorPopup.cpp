/*
 * Lets the player pick a highlight colour and stores it in the user settings. Build lays out the
 * nodes and hands their pointers to the component as Parts, and Awake wires the three buttons to
 * the handlers. Each showing loads the stored colour into the picker, which then holds the working
 * copy. Reset and slider moves touch only that copy; OnSaveClicked is the one place that writes it
 * back.
 */
#include "popups/ChangeHighLightColorPopup.h"

#include "base/Log.h"
#include "game/Signals.h"
#include "data/DataSystem.h"
#include "data/SettingsTable.h"
#include "data/UserSettingData.h"
#include "engine/ui/Text.h"
#include "engine/ui/Button.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "popups/ColorPickerUI.h"
#include "popups/PopupParts.h"
#include "style/Parts.h"
#include "style/Style.h"

namespace game {

namespace parts = popup_parts;

ChangeHighLightColorPopup* ChangeHighLightColorPopup::Build(engine::Node* parent) {
  auto* root = style::MakeRoot("ChangeHighLightColorPopup", parent);
  auto* panel = style::MakePanel(root, {900, 900});
  parts::MakeTitle(panel, "Highlight Color");
  Parts p;
  p.close = parts::MakeCloseButton(panel);
  auto* picker = p.picker = ColorPickerUI::Build(panel, {780, 500});
  picker->Node()->Rect().anchorMin = picker->Node()->Rect().anchorMax = {0.5f, 1};
  picker->Node()->Rect().pivot = {0.5f, 1};
  picker->Node()->Rect().anchoredPosition = {0, -170};
  auto* row = parts::MakeButtonRow(panel, 60, 130);
  p.reset = style::MakeButton(row, "btn_reset", "txt_reset", "Reset", style::kSecondary, {330, 130});
  p.save = style::MakeButton(row, "btn_save", "txt_save", "Save", style::kPrimary, {330, 130});
  return root->AddComponent<ChangeHighLightColorPopup>(p);
}

void ChangeHighLightColorPopup::Awake() {
  parts::Bind(_parts.close, [this] { OnClosePressed(); });
  parts::Bind(_parts.reset, [this] { OnResetClicked(); });
  parts::Bind(_parts.save, [this] { OnSaveClicked(); });
}

void ChangeHighLightColorPopup::OnCloned(const engine::CloneMap& map) { style::RemapParts(_parts, map); }
std::vector<std::size_t> ChangeHighLightColorPopup::MissingParts() { return style::MissingParts(_parts, Node()); }

void ChangeHighLightColorPopup::OnClosePressed() { Hide(); }

void ChangeHighLightColorPopup::OnWillShow() {
  ColorPickerUI* picker = Picker();
  // A template without a picker still shows; there is just nothing to load.
  if (!picker) return;
  DataSystem* data = parts::Records("ChangeHighLightColorPopup");
  // Reloading here drops a choice left unsaved at an earlier showing. Without a data system the
  // picker starts from the default colour.
  picker->SetColor(data ? data->Get<UserSettingData>().highlightColor : UserSettingData::kdefaultHighlightColor);
}

void ChangeHighLightColorPopup::OnResetClicked() {
  if (ColorPickerUI* picker = Picker()) picker->SetColor(UserSettingData::kdefaultHighlightColor);
}

void ChangeHighLightColorPopup::OnSaveClicked() {
  ColorPickerUI* picker = Picker();
  DataSystem* data = parts::Records("ChangeHighLightColorPopup");
  // With either one missing nothing is stored or announced, but the popup still closes.
  if (picker && data) {
    auto& settings = data->Get<UserSettingData>();
    settings.highlightColor = picker->GetColor();
    settings.Save(true);
    // Announced after the new colour is in the record, so a listener that reads the record gets
    // the new value. The local variable settings does not hide the namespace here, because lookup
    // before :: ignores variables.
    settings::AnnounceChange(setting_keys::kHighlightColor);
  }
  Hide();
}

}  // namespace game
