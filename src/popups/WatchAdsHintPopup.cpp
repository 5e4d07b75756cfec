/*
 * Trades a rewarded video for hints. OnWillShow and Update both go through ShowOffer, which sets
 * _ready, the message and the watch button together so that they agree. OnWatchPressed hides the
 * popup before it starts the video; the reward callback then works from the data system, adding
 * the hints to the inventory and saving it.
 */
#include "popups/WatchAdsHintPopup.h"

#include "base/Log.h"
#include "game/Signals.h"
#include "data/DataSystem.h"
#include "records/RemoteConfigData.h"
#include "records/UserInventoryData.h"
#include "engine/ui/Text.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "popups/PopupParts.h"
#include "services/ads/Orbi.h"
#include "style/Parts.h"
#include "style/Style.h"

namespace game {

namespace parts = popup_parts;

namespace {
// Without a data system the default of InGameHintConfig stands in, so the message still has a
// number.
int WatchAdReward() {
  DataSystem* data = parts::Records("WatchAdsHintPopup");
  return data ? data->Get<RemoteConfigData>().ingameHint.watchAdReward : InGameHintConfig{}.watchAdReward;
}
}  // namespace

WatchAdsHintPopup* WatchAdsHintPopup::Build(engine::Node* parent) {
  auto* root = style::MakeRoot("WatchAdsHintPopup", parent);
  auto* panel = style::MakePanel(root, {860, 620});
  parts::MakeTitle(panel, "Need a Hint?");
  Parts p;
  p.close = parts::MakeCloseButton(panel);
  p.message = parts::MakeMessage(panel, "txt_message", 160, 220, 50);
  auto* row = parts::MakeButtonRow(panel, 60, 130);
  p.watch = style::MakeButton(row, "btn_watch", "txt_watch", "Watch Video", style::kPrimary, {480, 130});
  return root->AddComponent<WatchAdsHintPopup>(p);
}

void WatchAdsHintPopup::Awake() {
  parts::Bind(_parts.close, [this] { OnClosePressed(); });
  parts::Bind(_parts.watch, [this] { OnWatchPressed(); });
}

void WatchAdsHintPopup::OnCloned(const engine::CloneMap& map) { style::RemapParts(_parts, map); }
std::vector<std::size_t> WatchAdsHintPopup::MissingParts() { return style::MissingParts(_parts, Node()); }

void WatchAdsHintPopup::OnClosePressed() { Hide(); }

void WatchAdsHintPopup::OnWillShow() {
  ShowOffer(Orbi::IsRewardedReady());
  // Must follow ShowOffer, which sets the _ready it carries.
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
    // A reward of 2 gives "for 2 hints?". kReadyMessage must keep its {0}: without it find returns
    // npos and replace throws.
    message.replace(message.find("{0}"), 3, std::to_string(WatchAdReward()));
  }
  parts::SetText(_parts.message, message);
  if (_parts.watch) _parts.watch->SetInteractable(ready);
}

void WatchAdsHintPopup::OnWatchPressed() {
  Hide();
  // The reward callback captures nothing of the popup, so it does not depend on the popup still
  // existing when the video ends.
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
