#pragma once
// Offered when the player asks for a hint with none left: hints for a rewarded video. Without a
// ready video it says so and its watch button is disabled; the offer follows a video that finishes
// loading (or is used up) while the popup is open.
#include <tuple>

#include "popups/Popup.h"

namespace engine {
class CloneMap;
class Image;
class Node;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine

namespace game {

class WatchAdsHintPopup : public Popup {
 public:
  static constexpr const char* kReadyMessage = "Would you like to watch a short video for {0} hints?";
  static constexpr const char* kNotReadyMessage = "Currently there is no available ad, please check back later.";

  struct Parts {
    engine::ui::Button* close = nullptr;
    engine::ui::Text* message = nullptr;
    engine::ui::Button* watch = nullptr;
    auto Tie() { return std::tie(close, message, watch); }
  };

  explicit WatchAdsHintPopup(const Parts& parts) : _parts(parts) {}
  WatchAdsHintPopup(const WatchAdsHintPopup&) = default;

  // The template: panel with "txt_title", "btn_close", "txt_message", "buttons/btn_watch".
  static WatchAdsHintPopup* Build(engine::Node* parent);

  void OnWatchPressed();
  void OnClosePressed();
  void OnWillShow() override;
  std::vector<std::size_t> MissingParts() override;

 protected:
  void Awake() override;
  void Update() override;
  void OnCloned(const engine::CloneMap& map) override;

 private:
  void ShowOffer(bool ready);
  Parts _parts;
  bool _ready = false;
};

}  // namespace game
