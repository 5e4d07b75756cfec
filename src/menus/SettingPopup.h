#pragma once
// The main menu's settings: a button for every switch the settings table shows here (sound, music,
// vibration…), games sign-in, support mail, the maker's web site, sharing, the store's rating page,
// and clearing the progress (completed levels only: hints, milestones, tutorials seen and the daily
// reward stay). A switch press saves at once and announces the change (settings::Toggle).
// It shows who is signed in; with a Tessel account it also carries the progress to another device by
// a code (asked for here, or entered here from another device, after which the cloud copy merges as a
// sync does), signs out and deletes the account (asked first).
//
//   popups->Show<game::SettingPopup>();
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/SignIn.h"
#include "popups/Popup.h"

namespace engine {
class CloneMap;
class Image;
namespace ui {
class Button;
class Text;
class TextField;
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
  // The account rows.
  struct AccountParts {
    engine::ui::Text* state = nullptr;       // "Signed in: …" or "Not signed in"
    engine::ui::Button* linkCode = nullptr;  // ask for a code for another device
    engine::ui::Text* linkCodeText = nullptr;
    engine::ui::Button* enterCode = nullptr;  // opens the code row
    engine::Node* codeRow = nullptr;
    engine::ui::TextField* codeField = nullptr;
    engine::ui::Button* useCode = nullptr;
    engine::ui::Button* signOut = nullptr;
    engine::ui::Button* deleteAccount = nullptr;
    auto Tie() {
      return std::tie(state, linkCode, linkCodeText, enterCode, codeRow, codeField, useCode, signOut, deleteAccount);
    }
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
    AccountParts account;
  };

  SettingPopup() = default;
  explicit SettingPopup(Parts parts) : _parts(std::move(parts)) {}

  // The template: "panel" with a button "btn_<name>" per switch ("btn_sound", "btn_music",
  // "btn_vibration"), then "btn_signin", "btn_support", "btn_more_games", "btn_share", "btn_rate",
  // "btn_clear_data", "btn_close" and "txt_version"; the account rows "txt_account", "btn_link_code",
  // "txt_link_code", "btn_enter_code", "code_row" (the field "input_link_code" and "btn_use_code"),
  // "btn_sign_out" and "btn_delete_account".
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
  void LinkCodePressed();
  void EnterCodePressed();
  // Redeems what the code field holds.
  void UseCodePressed();
  void SignOutPressed();
  void DeleteAccountPressed();

  void OnWillShow() override;
  void OnWillHide() override;
  std::vector<std::size_t> MissingParts() override;

  // The notice after a manual sign-in, naming the service the device really signs in with; phones
  // keep their games service's texts.
  static std::string SignInNotice(const std::string& service, platform::SignInStatus status, bool phone);
  // "Signed in: Tessel account ****abcd", or "Not signed in".
  static std::string AccountStateText(const std::string& service, const std::string& playerId);
  // "Code: ABCD-EFGH, valid for 10 minutes".
  static std::string LinkCodeText(const std::string& code, std::int64_t validSeconds);
  // The notice when a code could not be had / was not taken.
  static std::string LinkCodeFailure(platform::SignInStatus status);
  static std::string RedeemFailure(platform::SignInStatus status);
  static std::string DeleteAccountMessage();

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
  void RefreshAccount();
  // Runs `work` later only while this showing of the popup lasts.
  template <class F>
  auto WhileShown(F work);
  Parts _parts;
  std::shared_ptr<bool> _shown;  // one per showing; answers that come after it find it gone
  bool _busy = false;            // an account request is in flight
};

}  // namespace game
