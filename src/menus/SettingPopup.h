#pragma once
// The main menu's settings: sound, music and vibration switches, games sign-in, support mail, the
// maker's web site, sharing, the store's rating page, and clearing the progress (completed levels
// only: hints, milestones, tutorials seen and the daily reward stay).
//
//   popups->Show<game::SettingPopup>();
#include <string>

#include "popups/Popup.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace game {

class SettingPopup : public Popup {
 public:
  SettingPopup() = default;
  SettingPopup(const SettingPopup&) = default;

  // The template: "panel" with "btn_sound", "btn_music", "btn_vibration", "btn_signin",
  // "btn_support", "btn_more_games", "btn_share", "btn_rate", "btn_clear_data", "btn_close" and
  // "txt_version".
  static SettingPopup* Build(engine::Node* parent);

  void SoundButtonPressed();
  void MusicButtonPressed();
  void VibrationButtonPressed();
  void ManualSigninPressed();
  void SupportButtonPressed();
  void MoreGamesButtonPressed();
  void ShareButtonPressed();
  void RateUsButtonPressed();
  void OnClearData();

  void OnWillShow() override;

  // "mailto:?to=<support address>&subject=[TesselPuzzle <version>(<build>)] Support", encoded.
  static std::string SupportMailLink();
  // The clear-data question, with the cloud line only while cloud sync is on.
  static std::string ClearDataMessage(bool cloudSyncing);
  // What a confirmed clear does (the popup's yes): close popups, forget completed levels, upload,
  // reload the menu.
  static void ClearProgress();

 protected:
  void Awake() override;

 private:
  void FindParts();
  void RefreshTexts();
  engine::ui::Button* _buttonPlayService = nullptr;
  engine::ui::Text* _textSound = nullptr;
  engine::ui::Text* _textMusic = nullptr;
  engine::ui::Text* _textVibration = nullptr;
  engine::ui::Text* _textGameVersion = nullptr;
};

}  // namespace game
