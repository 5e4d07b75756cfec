/*
 * Builds the pause panel and wires its three buttons. Replay reads its callback from the setting
 * at the moment of the press, so no member has to be refreshed between showings. Both replay and
 * the level list close the popup before they act.
 */
#include "popups/PauseGamePopup.h"

#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "popups/PopupParts.h"
#include "style/Style.h"

namespace game {

namespace parts = popup_parts;

PauseGamePopup* PauseGamePopup::Build(engine::Node* parent) {
  auto* root = style::MakeRoot("PauseGamePopup", parent);
  auto* panel = style::MakePanel(root, {800, 620});
  parts::MakeTitle(panel, "Paused");
  parts::MakeCloseButton(panel);
  auto* replay = style::MakeButton(panel, "btn_replay", "txt_replay", "Replay", style::kPrimary, {600, 140});
  replay->Node()->Rect().anchoredPosition = {0, 40};
  auto* list = style::MakeButton(panel, "btn_list", "txt_list", "Level List", style::kSecondary, {600, 140});
  list->Node()->Rect().anchoredPosition = {0, -150};
  return root->AddComponent<PauseGamePopup>();
}

void PauseGamePopup::Awake() {
  parts::Bind(Node(), "panel/btn_close", [this] { Hide(); });
  parts::Bind(Node(), "panel/btn_replay", [this] { OnReplayPressed(); });
  parts::Bind(Node(), "panel/btn_list", [this] { OnListPressed(); });
}

void PauseGamePopup::OnReplayPressed() {
  const Data* data = Setting() ? Setting()->DataAs<Data>() : nullptr;
  // Copied before Hide, because data points into the setting of a showing that is about to end.
  // Without data the function is empty and the press only closes the popup.
  std::function<void()> onReplay = data ? data->OnReplay : nullptr;
  Hide();
  if (onReplay) onReplay();
}

void PauseGamePopup::OnListPressed() {
  Hide();
  parts::FadeToScene("MainMenu");
}

}  // namespace game
