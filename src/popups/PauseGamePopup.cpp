/*
 * Builds the pause menu and answers its three buttons. Build lays out the template and hands the
 * button handles to the component, Awake binds them, and OnCloned repoints them so that a copy
 * works on its own buttons. Closing only hides the popup, replay goes through a confirmation
 * first, and the level list hides it and fades to another scene.
 */
#include "popups/PauseGamePopup.h"

#include "engine/ui/Text.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "base/Locator.h"
#include "popups/ConfirmPopup.h"
#include "popups/PopupParts.h"
#include "popups/PopupSystem.h"
#include "style/Parts.h"
#include "style/Style.h"

namespace game {

namespace parts = popup_parts;

PauseGamePopup* PauseGamePopup::Build(engine::Node* parent) {
  auto* root = style::MakeRoot("PauseGamePopup", parent);
  auto* panel = style::MakePanel(root, {800, 620});
  parts::MakeTitle(panel, "Paused");
  Parts p;
  p.close = parts::MakeCloseButton(panel);
  p.replay = style::MakeButton(panel, "btn_replay", "txt_replay", "Replay", style::kPrimary, {600, 140});
  // The two buttons are 140 high with centres at 40 and -150, 190 apart, which leaves a gap of 50.
  p.replay->Node()->Rect().anchoredPosition = {0, 40};
  p.list = style::MakeButton(panel, "btn_list", "txt_list", "Level List", style::kSecondary, {600, 140});
  p.list->Node()->Rect().anchoredPosition = {0, -150};
  return root->AddComponent<PauseGamePopup>(p);
}

void PauseGamePopup::Awake() {
  parts::Bind(_parts.close, [this] { OnClosePressed(); });
  parts::Bind(_parts.replay, [this] { OnReplayPressed(); });
  parts::Bind(_parts.list, [this] { OnListPressed(); });
}

void PauseGamePopup::OnCloned(const engine::CloneMap& map) { style::RemapParts(_parts, map); }
std::vector<std::size_t> PauseGamePopup::MissingParts() { return style::MissingParts(_parts, Node()); }

void PauseGamePopup::OnClosePressed() { Hide(); }

void PauseGamePopup::OnReplayPressed() {
  const Data* data = Setting() ? Setting()->DataAs<Data>() : nullptr;
  // Copied out of the setting, so the later call does not depend on this popup still holding it.
  // Empty when the caller gave no data.
  std::function<void()> onReplay = data ? data->OnReplay : nullptr;
  // Replay empties the board: asked over this popup, so No comes back to it.
  auto* popups = base::Locator<PopupSystem>::Instance();
  if (!popups) {
    Hide();
    if (onReplay) onReplay();
    return;
  }
  ConfirmPopup::Data ask;
  ask.message = std::string(kReplayMessage);
  ask.yesString = "Start Again";
  ask.noString = std::string("Cancel");
  // A Ref, because the popup can be gone by the time Yes is pressed; the replay still runs then.
  ask.onYes = [self = engine::Ref<PauseGamePopup>(this), onReplay] {
    if (self) self->Hide();
    if (onReplay) onReplay();
  };
  popups->Show<ConfirmPopup>().data = ask;
}

void PauseGamePopup::OnListPressed() {
  Hide();
  parts::FadeToScene("MainMenu");
}

}  // namespace game
