/*
 * Builds the out-of-hearts panel, fills it from the Data passed with each show and routes its
 * three buttons. OnWillShow copies that Data into _data, and the press handlers later read their
 * callbacks from there. Continue closes the popup only from the rewarded video's callback, while
 * replay and list close it straight away and then act.
 */
#include "popups/GameOverPopup.h"

#include "base/Log.h"
#include "game/Signals.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/Assets.h"
#include "popups/PopupParts.h"
#include "services/ads/Orbi.h"
#include "style/Parts.h"
#include "style/Style.h"

namespace game {

namespace parts = popup_parts;

namespace {
std::shared_ptr<engine::Sprite> HeartIcon() {
  // Loaded on the first call and shared by later ones; a failed load is kept as null too and is
  // not tried again.
  static std::shared_ptr<engine::Sprite> icon =
      engine::Sprite::Load((platform::AssetsRoot() / "ui/heart.png").string());
  return icon;
}
}  // namespace

GameOverPopup* GameOverPopup::Build(engine::Node* parent) {
  auto* root = style::MakeRoot("GameOverPopup", parent);
  auto* panel = style::MakePanel(root, {880, 760});
  parts::MakeTitle(panel, "Out of Hearts");
  auto* message = parts::MakeMessage(panel, "txt_message", 150, 500, 46);
  message->SetText("Watch a short video to keep going.");

  Parts p;
  p.cont = style::MakeButton(panel, "btn_continue", "txt_continue", "", style::kPrimary, {700, 190});
  p.cont->Node()->Rect().anchoredPosition = {0, -10};
  auto* label = p.contLabel = style::ButtonLabel(p.cont);
  label->fontSize = label->maxSize = 56;
  label->lineSpacing = 1.05f;
  if (auto icon = HeartIcon()) {
    // Being the first sprite pushed here, the icon is what the <sprite=0> tag in OnWillShow draws,
    // so another sprite must not be put before it.
    label->sprites.push_back(std::move(icon));
  } else {
    base::Log::Warning("[Popup] GameOverPopup: no heart icon, the continue text shows without it");
  }

  auto* row = parts::MakeButtonRow(panel, 60, 130);
  p.replay = style::MakeButton(row, "btn_replay", "txt_replay", "Replay", style::kSecondary, {330, 130});
  p.list = style::MakeButton(row, "btn_list", "txt_list", "Levels", style::kSecondary, {330, 130});
  return root->AddComponent<GameOverPopup>(p);
}

void GameOverPopup::Awake() {
  parts::Bind(_parts.cont, [this] { OnContinuePressed(); });
  parts::Bind(_parts.replay, [this] { OnReplayPressed(); });
  parts::Bind(_parts.list, [this] { OnListPressed(); });
}

void GameOverPopup::OnCloned(const engine::CloneMap& map) { style::RemapParts(_parts, map); }
std::vector<std::size_t> GameOverPopup::MissingParts() { return style::MissingParts(_parts, Node()); }

// Without Data the popup resets to an empty one, so a reused instance cannot run callbacks left
// from an earlier show; the label then reads "Continue +0".
void GameOverPopup::OnWillShow() {
  if (const Data* data = Setting() ? Setting()->DataAs<Data>() : nullptr) {
    _data = *data;
  } else {
    base::Log::Warning("[Popup] GameOverPopup shown without its data");
    _data = Data{};
  }
  // With heart = 2 the first line reads "Continue +2" and the icon, and the second "Watch Ads" at
  // 80% size.
  parts::SetText(_parts.contLabel, "Continue +" + std::to_string(_data.heart) + " <sprite=0>\n<size=80%> Watch Ads");
  SignalHub::Emit(ContinueAdReadySignal{Orbi::IsRewardedReady()});
}

// The video's callback holds a Ref to the popup and its own copy of OnContinue, so the continue
// still happens if the popup is gone by then.
void GameOverPopup::OnContinuePressed() {
  // Without a ready video nothing plays and the popup stays (the ad layer logs why).
  Orbi::ShowRewarded(
      [self = engine::Ref<GameOverPopup>(this), onContinue = _data.OnContinue](const std::string&, float) {
        if (GameOverPopup* popup = self.Get()) popup->Hide();
        if (onContinue) onContinue();
      },
      nullptr);
}

void GameOverPopup::OnReplayPressed() {
  // Copied first: closing hands this instance back to the pool.
  std::function<void()> onReplay = _data.OnReplay;
  Hide();
  if (onReplay) onReplay();
}

void GameOverPopup::OnListPressed() {
  Hide();
  SignalHub::Emit(ResultListPressedSignal{});
  parts::FadeToScene("MainMenu");
}

}  // namespace game
