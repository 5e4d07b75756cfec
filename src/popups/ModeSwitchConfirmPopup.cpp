/*
 * Common behaviour of the popups that confirm a switch between paper and normal mode. BuildPanel
 * makes the cancel and confirm buttons that Awake binds. Cancel just hides the popup, while
 * confirm stores the mode in _paperMode, clears the current game, loads the game scene again and
 * unwinds the popups.
 */
#include "popups/ModeSwitchConfirmPopup.h"

#include "base/Log.h"
#include "data/DataSystem.h"
#include "data/UserSettingData.h"
#include "engine/ui/Button.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Text.h"
#include "popups/PopupParts.h"
#include "popups/PopupSystem.h"
#include "puzzle/UserGameData.h"
#include "style/Parts.h"
#include "style/Style.h"

namespace game {

namespace parts = popup_parts;

// Fills p with the two buttons and returns the bare root; the caller still has to add the popup
// component with these parts.
engine::Node* ModeSwitchConfirmPopup::BuildPanel(engine::Node* parent, const std::string& name,
                                                 const std::string& title, const std::string& message,
                                                 const std::string& confirm, Parts& p) {
  auto* root = style::MakeRoot(name, parent);
  auto* panel = style::MakePanel(root, {860, 640});
  parts::MakeTitle(panel, title);
  parts::MakeMessage(panel, "txt_message", 160, 220, 48)->SetText(message);
  auto* row = parts::MakeButtonRow(panel, 60, 130);
  p.cancel = style::MakeButton(row, "btn_cancel", "txt_cancel", "Cancel", style::kSecondary, {330, 130});
  p.confirm = style::MakeButton(row, "btn_confirm", "txt_confirm", confirm, style::kPrimary, {330, 130});
  return root;
}

void ModeSwitchConfirmPopup::Awake() {
  parts::Bind(_parts.cancel, [this] { OnCancelPressed(); });
  parts::Bind(_parts.confirm, [this] { OnTurnOnClicked(); });
}

void ModeSwitchConfirmPopup::OnCloned(const engine::CloneMap& map) { style::RemapParts(_parts, map); }
std::vector<std::size_t> ModeSwitchConfirmPopup::MissingParts() { return style::MissingParts(_parts, Node()); }

void ModeSwitchConfirmPopup::OnCancelPressed() { Hide(); }

void ModeSwitchConfirmPopup::OnTurnOnClicked() {
  if (DataSystem* data = parts::Records("ModeSwitchConfirmPopup")) {
    auto& settings = data->Get<UserSettingData>();
    // Paper mode shows no colours; leaving it keeps the highlight colour too.
    settings.colorMode = false;
    // Settings and the cleared game are both saved before the scene load below, so MainGame starts
    // from the new mode and not from progress made in the old one.
    settings.paperMode = _paperMode;
    settings.Save(true);
    auto& game = data->Get<UserGameData>();
    game.Clear();
    game.Save(true);
  }
  // Runs even when the records are unavailable; the scene then reloads with the mode and game
  // unchanged.
  engine::SceneManager::Load("MainGame");
  if (PopupSystem* popups = parts::Popups("ModeSwitchConfirmPopup")) popups->PopTo(0);
}

}  // namespace game
