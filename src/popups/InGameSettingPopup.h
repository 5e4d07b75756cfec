#pragma once
// The game screen's settings: a row for every switch the settings table shows here (colour mode,
// paper mode, d-pad, automatic marking, auto check, the two vibrations…) and the highlight colour.
// A press saves at once and announces the change (settings::Toggle). Paper mode hides mistakes until
// the board is full, so the rows that would reveal them are hidden while it is on; its own row asks
// for confirmation before switching.
#include <string_view>
#include <utility>
#include <vector>

#include "base/Connection.h"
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

struct SettingChangedSignal;
struct SettingEntry;
class UserSettingData;

class InGameSettingPopup : public Popup {
 public:
  struct SwitchRow {
    const SettingEntry* entry = nullptr;
    engine::ui::Button* button = nullptr;
    engine::ui::Text* text = nullptr;
  };
  // What Build made.
  struct Parts {
    engine::Node* panel = nullptr;
    engine::ui::Button* close = nullptr;
    // Top to bottom, from the settings table.
    std::vector<SwitchRow> switches;
    engine::ui::Button* highlightColor = nullptr;
    engine::Image* swatch = nullptr;
  };

  InGameSettingPopup() = default;
  explicit InGameSettingPopup(Parts parts) : _parts(std::move(parts)) {}

  // The template: panel with "txt_title", "btn_close", a row button "row_<name>" with its text
  // "txt_<name>" per switch (e.g. "row_dpad", "txt_dpad"), and last "row_highlight_color" with its
  // swatch "img_swatch".
  static InGameSettingPopup* Build(engine::Node* parent);
  const Parts& GetParts() const { return _parts; }

  // A switch row: toggles (settings::Toggle) or, for a switch that asks first, opens its confirmation.
  void OnSwitchPressed(const SettingEntry& entry);
  // The rows by their switch.
  void OnChangeColorModeClicked();
  void OnPaperModeClicked();
  void OnDpadClicked();
  void OnAutoFillClicked();
  void OnAutoCheckClicked();
  void OnVibrationClicked();
  void OnSelectionVibrationClicked();
  void OnChangeHighlightColorClicked();

  void OnWillShow() override;
  void OnWillHide() override;

 protected:
  void Awake() override;
  void OnCloned(const engine::CloneMap& map) override;

 private:
  UserSettingData* Settings() const;
  void PressKey(std::string_view key);
  void RefreshTexts();
  void LayoutRows();
  void OnSettingChanged(const SettingChangedSignal& signal);
  void UpdateSwatch();

  Parts _parts;
  base::Connection _settingChanged;
};

}  // namespace game
