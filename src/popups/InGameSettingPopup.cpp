#include "popups/InGameSettingPopup.h"

#include <array>

#include "base/Log.h"
#include "game/Signals.h"
#include "data/DataSystem.h"
#include "data/UserSettingData.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "popups/ChangeHighLightColorPopup.h"
#include "popups/NormalModeConfirmPopup.h"
#include "popups/PaperModeConfirmPopup.h"
#include "popups/PopupParts.h"
#include "popups/PopupSystem.h"
#include "style/Style.h"

namespace game {

namespace parts = popup_parts;

namespace {

constexpr engine::Color kRowColor{0.89f, 0.90f, 0.93f, 1};
constexpr float kPanelWidth = 900;
constexpr float kRowWidth = 780;
constexpr float kRowHeight = 108;
constexpr float kRowSpacing = 20;
constexpr float kRowsTop = 170;
constexpr float kRowsBottom = 60;

// In drawing order, top to bottom.
constexpr std::array<const char*, 8> kRows = {
    "row_color_mode", "row_paper_mode",  "row_dpad",
    "row_auto_fill",  "row_auto_check",  "row_vibration",
    "row_selection_vibration", "row_highlight_color",
};

std::string RowPath(std::string_view row) { return "panel/" + std::string(row); }
std::string TextPath(std::string_view row) {
  return RowPath(row) + "/txt_" + std::string(row.substr(4));
}

const char* OnOff(bool on) { return on ? "On" : "Off"; }

}  // namespace

InGameSettingPopup* InGameSettingPopup::Build(engine::Node* parent) {
  auto* root = style::MakeRoot("InGameSettingPopup", parent);
  auto* panel = style::MakePanel(root, {kPanelWidth, 1200});
  parts::MakeTitle(panel, "Settings");
  parts::MakeCloseButton(panel);
  for (const char* row : kRows) {
    const std::string name(row);
    auto* button = style::MakeButton(panel, name, "txt_" + name.substr(4), "", kRowColor, {kRowWidth, kRowHeight});
    auto& rect = button->Node()->Rect();
    rect.anchorMin = rect.anchorMax = {0.5f, 1};
    rect.pivot = {0.5f, 1};
    auto* label = button->Node()->Find("txt_" + name.substr(4))->GetComponent<engine::ui::Text>();
    label->color = style::kInk;
    label->bold = false;
    label->fontSize = label->maxSize = 46;
  }
  // The highlight row names its swatch; the label leaves room for it on the right.
  engine::Node* highlight = panel->Find("row_highlight_color");
  parts::SetText(highlight, "txt_highlight_color", "Highlight Color");
  highlight->Find("txt_highlight_color")->Rect().SetOffsetMax({-140, 0});
  auto* swatch = engine::Node::Create("img_swatch", highlight);
  swatch->Rect().anchorMin = swatch->Rect().anchorMax = {1, 0.5f};
  swatch->Rect().pivot = {1, 0.5f};
  swatch->Rect().anchoredPosition = {-24, 0};
  swatch->Rect().sizeDelta = {110, 72};
  auto* img = swatch->AddComponent<engine::Image>(style::RoundedSprite(), UserSettingData::kdefaultHighlightColor);
  img->type = engine::Image::Type::Sliced;
  img->pixelsPerUnitMultiplier = 44.0f / 30;  // corners round at this size
  img->raycastTarget = false;
  return root->AddComponent<InGameSettingPopup>();
}

void InGameSettingPopup::Awake() {
  parts::Bind(Node(), "panel/btn_close", [this] { Hide(); });
  parts::Bind(Node(), RowPath("row_color_mode"), [this] { OnChangeColorModeClicked(); });
  parts::Bind(Node(), RowPath("row_paper_mode"), [this] { OnPaperModeClicked(); });
  parts::Bind(Node(), RowPath("row_dpad"), [this] { OnDpadClicked(); });
  parts::Bind(Node(), RowPath("row_auto_fill"), [this] { OnAutoFillClicked(); });
  parts::Bind(Node(), RowPath("row_auto_check"), [this] { OnAutoCheckClicked(); });
  parts::Bind(Node(), RowPath("row_vibration"), [this] { OnVibrationClicked(); });
  parts::Bind(Node(), RowPath("row_selection_vibration"), [this] { OnSelectionVibrationClicked(); });
  parts::Bind(Node(), RowPath("row_highlight_color"), [this] { OnChangeHighlightColorClicked(); });
}

UserSettingData* InGameSettingPopup::Settings() const {
  DataSystem* data = parts::Records("InGameSettingPopup");
  return data ? &data->Get<UserSettingData>() : nullptr;
}

void InGameSettingPopup::OnWillShow() {
  const UserSettingData* settings = Settings();
  const bool paper = settings && settings->paperMode;
  for (const char* row : {"row_auto_fill", "row_auto_check", "row_color_mode"}) {
    if (engine::Node* node = Node()->Find(RowPath(row))) node->SetActive(!paper);
  }
  LayoutRows();
  RefreshTexts();
  UpdateSwatch();
  _highlightColor = SignalHub::Bind<HighlightColorChangedSignal>(this, &InGameSettingPopup::OnHighlightColorChanged);
}

// A hidden popup leaves its swatch alone.
void InGameSettingPopup::OnWillHide() { _highlightColor.Reset(); }

void InGameSettingPopup::LayoutRows() {
  engine::Node* panel = Node()->Find("panel");
  if (!panel) return;
  float y = kRowsTop;
  int shown = 0;
  for (const char* row : kRows) {
    engine::Node* node = panel->Find(row);
    if (!node || !node->ActiveSelf()) continue;
    node->Rect().anchoredPosition = {0, -y};
    y += kRowHeight + kRowSpacing;
    ++shown;
  }
  if (shown > 0) y -= kRowSpacing;
  panel->Rect().sizeDelta = {kPanelWidth, y + kRowsBottom};
}

void InGameSettingPopup::RefreshTexts() {
  const UserSettingData* settings = Settings();
  const UserSettingData fallback;
  const UserSettingData& s = settings ? *settings : fallback;
  parts::SetText(Node(), TextPath("row_color_mode"),
                 std::string("Color Mode: ") + (s.colorMode ? "Map Color" : "Highlight Color"));
  parts::SetText(Node(), TextPath("row_paper_mode"), std::string("Paper Mode: ") + OnOff(s.paperMode));
  parts::SetText(Node(), TextPath("row_dpad"), std::string("D-Pad: ") + (s.showDpad ? "Show" : "Hide"));
  parts::SetText(Node(), TextPath("row_auto_fill"), std::string("Auto Fill: ") + OnOff(s.autoFillX));
  parts::SetText(Node(), TextPath("row_auto_check"), std::string("Auto Check: ") + OnOff(s.autoCheck));
  parts::SetText(Node(), TextPath("row_vibration"), std::string("Vibration: ") + OnOff(s.enableVibration));
  parts::SetText(Node(), TextPath("row_selection_vibration"),
                 std::string("Selection Vibration: ") + OnOff(s.enableSelectionVibration));
  if (auto* button = parts::FindButton(Node(), RowPath("row_selection_vibration"))) {
    button->SetInteractable(s.enableVibration);
  }
}

void InGameSettingPopup::UpdateSwatch() {
  const UserSettingData* settings = Settings();
  engine::Node* swatch = Node()->Find(RowPath("row_highlight_color") + "/img_swatch");
  if (auto* img = swatch ? swatch->GetComponent<engine::Image>() : nullptr) {
    img->color = settings ? settings->highlightColor : UserSettingData::kdefaultHighlightColor;
  }
}

void InGameSettingPopup::OnHighlightColorChanged(const HighlightColorChangedSignal&) { UpdateSwatch(); }

bool InGameSettingPopup::Toggle(bool UserSettingData::*field) {
  UserSettingData* settings = Settings();
  if (!settings) return false;
  settings->*field = !(settings->*field);
  settings->Save(true);
  return true;
}

void InGameSettingPopup::OnChangeColorModeClicked() {
  if (!Toggle(&UserSettingData::colorMode)) return;
  SignalHub::Emit(HighlightColorChangedSignal{});
  RefreshTexts();
}

void InGameSettingPopup::OnDpadClicked() {
  if (!Toggle(&UserSettingData::showDpad)) return;
  RefreshTexts();
  SignalHub::Emit(DpadVisibilityChangedSignal{});
}

void InGameSettingPopup::OnAutoFillClicked() {
  // The rules read it after each fill; nothing to announce.
  if (Toggle(&UserSettingData::autoFillX)) RefreshTexts();
}

void InGameSettingPopup::OnAutoCheckClicked() {
  if (!Toggle(&UserSettingData::autoCheck)) return;
  RefreshTexts();
  SignalHub::Emit(AutoCheckChangedSignal{});
}

void InGameSettingPopup::OnVibrationClicked() {
  // RefreshTexts also makes the selection-vibration row follow.
  if (Toggle(&UserSettingData::enableVibration)) RefreshTexts();
}

void InGameSettingPopup::OnSelectionVibrationClicked() {
  if (Toggle(&UserSettingData::enableSelectionVibration)) RefreshTexts();
}

void InGameSettingPopup::OnPaperModeClicked() {
  const UserSettingData* settings = Settings();
  PopupSystem* popups = parts::Popups("InGameSettingPopup");
  if (!settings || !popups) return;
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
