#pragma once
// Offered when the player asks for a hint with none left: hints for a rewarded video. Without a
// ready video it says so and its watch button is disabled; the offer follows a video that finishes
// loading (or is used up) while the popup is open.
#include "popups/Popup.h"

namespace engine {
class Node;
}

namespace game {

class WatchAdsHintPopup : public Popup {
 public:
  static constexpr const char* kReadyMessage = "Would you like to watch a short video for {0} hints?";
  static constexpr const char* kNotReadyMessage = "Currently there is no available ad, please check back later.";

  WatchAdsHintPopup() = default;
  WatchAdsHintPopup(const WatchAdsHintPopup&) = default;

  // The template: panel with "txt_title", "btn_close", "txt_message", "buttons/btn_watch".
  static WatchAdsHintPopup* Build(engine::Node* parent);

  void WatchAds();
  void OnWillShow() override;

 protected:
  void Awake() override;
  void Update() override;

 private:
  void ShowOffer(bool ready);
  bool _ready = false;
};

}  // namespace game
