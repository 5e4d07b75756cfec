#pragma once
// The game screen's settings: colour mode, paper mode, d-pad, automatic marking, auto check, the two
// vibrations and the highlight colour. Every change is saved at once and announced by its signal.
// Paper mode hides mistakes until the board is full, so the rows that would reveal them (auto fill,
// auto check, colour mode) are hidden while it is on.
#include <string>

#include "base/Connection.h"
#include "popups/Popup.h"

namespace engine {
class Node;
}

namespace game {

struct HighlightColorChangedSignal;
class UserSettingData;

class InGameSettingPopup : public Popup {
 public:
  InGameSettingPopup() = default;

  // The template: panel with "txt_title", "btn_close" and the row buttons "row_color_mode",
  // "row_paper_mode", "row_dpad", "row_auto_fill", "row_auto_check", "row_vibration",
  // "row_selection_vibration" (each with its text "txt_<row>"), and "row_highlight_color" with its
  // swatch "img_swatch".
  static InGameSettingPopup* Build(engine::Node* parent);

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

 private:
  UserSettingData* Settings() const;
  // Flips one setting and saves it with change notification.
  bool Toggle(bool UserSettingData::*field);
  void RefreshTexts();
  void LayoutRows();
  void OnHighlightColorChanged(const HighlightColorChangedSignal&);
  void UpdateSwatch();
  base::Connection _highlightColor;
};

}  // namespace game
