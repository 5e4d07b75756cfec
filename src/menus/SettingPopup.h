#pragma once
// The main menu's settings: a button for every switch the settings table shows here (sound, music,
// vibration…), games sign-in, support mail, the maker's web site, sharing, the store's rating page,
// and clearing the progress (completed levels only: hints, milestones, tutorials seen and the daily
// reward stay). A switch press saves at once and announces the change (settings::Toggle).
//
//   popups->Show<game::SettingPopup>();
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "popups/Popup.h"

namespace engine {
class CloneMap;
class Image;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine

namespace game {

struct SettingEntry;

class SettingPopup : public Popup {
 public:
  struct SwitchButton {
    const SettingEntry* entry = nullptr;
    engine::ui::Button* button = nullptr;
    engine::ui::Text* text = nullptr;
    engine::Image* image = nullptr;
  };
  // What Build made.
  struct Parts {
    // Top to bottom, from the settings table.
    std::vector<SwitchButton> switches;
    engine::ui::Button* playService = nullptr;  // the manual sign-in
    engine::ui::Button* support = nullptr;
    engine::ui::Button* moreGames = nullptr;
    engine::ui::Button* share = nullptr;
    engine::ui::Button* rate = nullptr;
    engine::ui::Button* clearData = nullptr;
    engine::ui::Button* close = nullptr;
    engine::ui::Text* gameVersion = nullptr;
  };

  SettingPopup() = default;
  explicit SettingPopup(Parts parts) : _parts(std::move(parts)) {}

  // The template: "panel" with a button "btn_<name>" per switch ("btn_sound", "btn_music",
  // "btn_vibration"), then "btn_signin", "btn_support", "btn_more_games", "btn_share", "btn_rate",
  // "btn_clear_data", "btn_close" and "txt_version".
  static SettingPopup* Build(engine::Node* parent);
  const Parts& GetParts() const { return _parts; }

  // A switch button: announces the press ("setting_btn_<name>"), toggles, refreshes.
  void OnSwitchPressed(const SettingEntry& entry);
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
  void OnCloned(const engine::CloneMap& map) override;

 private:
  void PressKey(std::string_view key);
  void RefreshTexts();
  Parts _parts;
};

}  // namespace game
