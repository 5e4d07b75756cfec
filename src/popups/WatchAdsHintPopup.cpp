#include "popups/WatchAdsHintPopup.h"

#include "base/Log.h"
#include "game/Signals.h"
#include "data/DataSystem.h"
#include "records/RemoteConfigData.h"
#include "records/UserInventoryData.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "popups/PopupParts.h"
#include "services/ads/Orbi.h"
#include "style/Style.h"

namespace game {

namespace parts = popup_parts;

namespace {
constexpr const char* kWatchButton = "panel/buttons/btn_watch";

int WatchAdReward() {
  DataSystem* data = parts::Records("WatchAdsHintPopup");
  return data ? data->Get<RemoteConfigData>().ingameHint.watchAdReward : InGameHintConfig{}.watchAdReward;
}
}  // namespace

WatchAdsHintPopup* WatchAdsHintPopup::Build(engine::Node* parent) {
  auto* root = style::MakeRoot("WatchAdsHintPopup", parent);
  auto* panel = style::MakePanel(root, {860, 620});
  parts::MakeTitle(panel, "Need a Hint?");
  parts::MakeCloseButton(panel);
  parts::MakeMessage(panel, "txt_message", 160, 220, 50);
  auto* row = parts::MakeButtonRow(panel, 60, 130);
  style::MakeButton(row, "btn_watch", "txt_watch", "Watch Video", style::kPrimary, {480, 130});
  return root->AddComponent<WatchAdsHintPopup>();
}

void WatchAdsHintPopup::Awake() {
  parts::Bind(Node(), "panel/btn_close", [this] { Hide(); });
  parts::Bind(Node(), kWatchButton, [this] { WatchAds(); });
}

void WatchAdsHintPopup::OnWillShow() {
  ShowOffer(Orbi::IsRewardedReady());
  SignalHub::Emit(HintAdReadySignal{_ready});
}

void WatchAdsHintPopup::Update() {
  // Cheap to poll; the texts change only when readiness does.
  if (Orbi::IsRewardedReady() != _ready) ShowOffer(!_ready);
}

void WatchAdsHintPopup::ShowOffer(bool ready) {
  _ready = ready;
  std::string message = kNotReadyMessage;
  if (ready) {
    message = kReadyMessage;
    message.replace(message.find("{0}"), 3, std::to_string(WatchAdReward()));
  }
  parts::SetText(Node(), "panel/txt_message", message);
  if (auto* watch = parts::FindButton(Node(), kWatchButton)) watch->SetInteractable(ready);
}

void WatchAdsHintPopup::WatchAds() {
  Hide();
  Orbi::ShowRewarded(
      [](const std::string&, float) {
        DataSystem* data = parts::Records("WatchAdsHintPopup");
        if (!data) return;
        auto& inventory = data->Get<UserInventoryData>();
        inventory.AddHints(WatchAdReward());
        // With change notification: the game screen's hint counter refreshes from it.
        inventory.Save(true);
      },
      nullptr);
}

}  // namespace game
