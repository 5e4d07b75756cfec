/*
 * Shows the in-game settings as a column of rows driven by the settings table, plus a highlight
 * colour row. Build makes a row per table entry; each show then hides the rows paper mode
 * excludes, stacks the rest, writes their texts and colours the swatch. Presses go through
 * OnSwitchPressed, which either toggles the stored setting and refreshes the rows or passes paper
 * mode on to a confirmation popup. The stored settings are looked up anew each time instead of
 * being cached, and the display falls back to defaults when they are unavailable.
 */
#include "popups/InGameSettingPopup.h"

#include "base/Log.h"
#include "data/DataSystem.h"
#include "data/SettingsTable.h"
#include "data/UserSettingData.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/Signals.h"
#include "popups/ChangeHighLightColorPopup.h"
#include "popups/NormalModeConfirmPopup.h"
#include "popups/PaperModeConfirmPopup.h"
#include "popups/PopupParts.h"
#include "popups/PopupSystem.h"
#include "style/Style.h"

namespace game {

namespace parts = popup_parts;

namespace {

constexpr float kPanelWidth = 900;
constexpr float kRowWidth = 780;
constexpr float kRowHeight = 108;
constexpr float kRowSpacing = 20;
constexpr float kRowsTop = 170;
constexpr float kRowsBottom = 60;

// Anchors the row to the panel's top centre with its pivot on its own top edge, so LayoutRows can
// place it by a single downward distance.
engine::ui::Button* MakeRow(engine::Node* panel, const std::string& name, const std::string& label) {
  auto* button =
      style::MakeButton(panel, "row_" + name, "txt_" + name, label, style::kSettingRow, {kRowWidth, kRowHeight});
  auto& rect = button->Node()->Rect();
  rect.anchorMin = rect.anchorMax = {0.5f, 1};
  rect.pivot = {0.5f, 1};
  engine::ui::Text* text = parts::LabelOf(button);
  text->color = style::kInk;
  text->bold = false;
  text->fontSize = text->maxSize = 46;
  return button;
}

// A label "Auto Check" whose value text is "On" gives "Auto Check: On".
std::string RowText(const SettingEntry& entry, bool on) { return entry.label + ": " + entry.ValueText(on); }

}  // namespace

InGameSettingPopup* InGameSettingPopup::Build(engine::Node* parent) {
  auto* root = style::MakeRoot("InGameSettingPopup", parent);
  Parts made;
  // The height of 1200 is provisional: LayoutRows replaces it on each show to fit the visible
  // rows.
  made.panel = style::MakePanel(root, {kPanelWidth, 1200});
  parts::MakeTitle(made.panel, "Settings");
  made.close = parts::MakeCloseButton(made.panel);
  for (const SettingEntry* entry : SettingsTable::RowsOf(kInGamePopup)) {
    engine::ui::Button* button = MakeRow(made.panel, entry->name, "");
    // The row keeps the entry pointer for as long as the popup exists, so table entries must
    // outlive it. The label is empty until RefreshTexts fills it.
    made.switches.push_back({entry, button, parts::LabelOf(button)});
  }
  // The highlight row names its swatch; the label leaves room for it on the right.
  made.highlightColor = MakeRow(made.panel, "highlight_color", "Highlight Color");
  engine::Node* highlight = made.highlightColor->Node();
  // The swatch takes 24 + 110 = 134 units from the row's right edge, so an inset of 140 leaves a
  // gap of 6.
  parts::LabelOf(made.highlightColor)->Node()->Rect().SetOffsetMax({-140, 0});
  auto* swatch = engine::Node::Create("img_swatch", highlight);
  swatch->Rect().anchorMin = swatch->Rect().anchorMax = {1, 0.5f};
  swatch->Rect().pivot = {1, 0.5f};
  swatch->Rect().anchoredPosition = {-24, 0};
  swatch->Rect().sizeDelta = {110, 72};
  made.swatch = swatch->AddComponent<engine::Image>(style::RoundedSprite(), UserSettingData::kdefaultHighlightColor);
  made.swatch->type = engine::Image::Type::Sliced;
  made.swatch->pixelsPerUnitMultiplier = 44.0f / 30;  // corners round at this size
  // Lets a press on the swatch reach the row's button beneath it.
  made.swatch->raycastTarget = false;
  return root->AddComponent<InGameSettingPopup>(std::move(made));
}

// Points the copied parts at the clone's own nodes. Row entries are left as they are, since they
// refer to the settings table and not to the node tree. A new pointer in Parts or SwitchRow that
// refers to a node must be added here, or the clone would keep using the template's.
void InGameSettingPopup::OnCloned(const engine::CloneMap& map) {
  parts::Remap(map, _parts.panel, _parts.close, _parts.highlightColor, _parts.swatch);
  for (SwitchRow& row : _parts.switches) parts::Remap(map, row.button, row.text);
}

void InGameSettingPopup::Awake() {
  parts::Bind(_parts.close, [this] { Hide(); });
  for (const SwitchRow& row : _parts.switches) {
    // The handler captures the entry pointer by value, so it does not depend on the row's place in
    // the vector.
    const SettingEntry* entry = row.entry;
    parts::Bind(row.button, [this, entry] { OnSwitchPressed(*entry); });
  }
  parts::Bind(_parts.highlightColor, [this] { OnChangeHighlightColorClicked(); });
}

// Null when the records are unavailable; callers must check before reading or writing.
UserSettingData* InGameSettingPopup::Settings() const {
  DataSystem* data = parts::Records("InGameSettingPopup");
  return data ? &data->Get<UserSettingData>() : nullptr;
}

void InGameSettingPopup::OnWillShow() {
  const UserSettingData* settings = Settings();
  const bool paper = settings && settings->paperMode;
  // Must come before LayoutRows, which skips inactive rows and would otherwise leave gaps or miss
  // rows. Each row is set either way, so rows hidden during an earlier show in paper mode come
  // back.
  for (const SwitchRow& row : _parts.switches) row.button->Node()->SetActive(!(paper && row.entry->hiddenInPaperMode));
  LayoutRows();
  RefreshTexts();
  UpdateSwatch();
  // Bound on each show and dropped in OnWillHide, so the swatch follows a colour picked in another
  // popup while this one is shown.
  _settingChanged = SignalHub::Bind<SettingChangedSignal>(this, &InGameSettingPopup::OnSettingChanged);
}

// A hidden popup leaves its swatch alone.
void InGameSettingPopup::OnWillHide() { _settingChanged.Reset(); }

// Stacks the active rows from the top and sizes the panel to match. With three visible rows the
// tops are at 170, 298 and 426; y ends at 554, loses the trailing gap of 20 and gains the bottom
// margin of 60, giving a height of 594.
void InGameSettingPopup::LayoutRows() {
  float y = kRowsTop;
  int shown = 0;
  auto place = [&](engine::ui::Button* row) {
    engine::Node* node = row->Node();
    if (!node->ActiveSelf()) return;
    node->Rect().anchoredPosition = {0, -y};
    y += kRowHeight + kRowSpacing;
    ++shown;
  };
  for (const SwitchRow& row : _parts.switches) place(row.button);
  place(_parts.highlightColor);
  if (shown > 0) y -= kRowSpacing;
  _parts.panel->Rect().sizeDelta = {kPanelWidth, y + kRowsBottom};
}

// Writes each switch's current value and disables rows whose gating switch is off. A row with no
// enabledBy, or with one the table does not know, stays pressable. Without stored settings the
// values come from a default-constructed record.
void InGameSettingPopup::RefreshTexts() {
  const UserSettingData* settings = Settings();
  const UserSettingData fallback;
  const UserSettingData& s = settings ? *settings : fallback;
  for (const SwitchRow& row : _parts.switches) {
    row.text->SetText(RowText(*row.entry, row.entry->Get(s)));
    const SettingEntry* gate = row.entry->enabledBy.empty() ? nullptr : SettingsTable::Find(row.entry->enabledBy);
    row.button->SetInteractable(!gate || gate->Get(s));
  }
}

void InGameSettingPopup::UpdateSwatch() {
  const UserSettingData* settings = Settings();
  _parts.swatch->color = settings ? settings->highlightColor : UserSettingData::kdefaultHighlightColor;
}

// Other keys need nothing here, because OnSwitchPressed rewrites the row texts itself after a
// toggle.
void InGameSettingPopup::OnSettingChanged(const SettingChangedSignal& signal) {
  if (signal.key == setting_keys::kHighlightColor) UpdateSwatch();
}

// Entries with pressToggles off are never toggled here: paper mode opens its confirmation, and any
// other such entry only logs an error, so a new one needs its own branch.
void InGameSettingPopup::OnSwitchPressed(const SettingEntry& entry) {
  if (!entry.pressToggles) {
    if (entry.key == setting_keys::kPaperMode) {
      OnPaperModeClicked();
    } else {
      base::Log::Error("[InGameSettingPopup] switch {0} asks first, but nothing here asks", entry.key);
    }
    return;
  }
  UserSettingData* settings = Settings();
  if (!settings) return;
  settings::Toggle(*settings, entry);
  RefreshTexts();  // also lets the rows gated by this switch follow
}

// Takes the same path as a press on the row, including the confirmation for paper mode; a key the
// table does not know does nothing.
void InGameSettingPopup::PressKey(std::string_view key) {
  if (const SettingEntry* entry = SettingsTable::Find(key)) OnSwitchPressed(*entry);
}

void InGameSettingPopup::OnChangeColorModeClicked() { PressKey(setting_keys::kColorMode); }
void InGameSettingPopup::OnDpadClicked() { PressKey(setting_keys::kShowDpad); }
void InGameSettingPopup::OnAutoFillClicked() { PressKey(setting_keys::kAutoFillX); }
void InGameSettingPopup::OnAutoCheckClicked() { PressKey(setting_keys::kAutoCheck); }
void InGameSettingPopup::OnVibrationClicked() { PressKey(setting_keys::kEnableVibration); }
void InGameSettingPopup::OnSelectionVibrationClicked() { PressKey(setting_keys::kEnableSelectionVibration); }

void InGameSettingPopup::OnPaperModeClicked() {
  const UserSettingData* settings = Settings();
  PopupSystem* popups = parts::Popups("InGameSettingPopup");
  if (!settings || !popups) return;
  // Offers the confirmation for leaving the current mode. The setting itself is not changed here,
  // so cancelling needs no undo.
  if (settings->paperMode) {
    popups->Show<NormalModeConfirmPopup>();
  } else {
    popups->Show<PaperModeConfirmPopup>();
  }
}

void InGameSettingPopup::OnChangeHighlightColorClicked() {
  if (PopupSystem* popups = parts::Popups("InGameSettingPopup")) popups->Show<ChangeHighLightColorPopup>();
}

}  // namespace game
