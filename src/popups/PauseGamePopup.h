#pragma once
// The game screen's back action: replay the level, leave for the level list, or close and play on.
#include <functional>

#include "popups/Popup.h"

namespace engine {
class Node;
}

namespace game {

class PauseGamePopup : public Popup {
 public:
  struct Data {
    std::function<void()> OnReplay;
  };

  PauseGamePopup() = default;
  PauseGamePopup(const PauseGamePopup&) = default;

  // The template: panel with "txt_title", "btn_close", "btn_replay", "btn_list".
  static PauseGamePopup* Build(engine::Node* parent);

  void OnReplayPressed();
  // Leaves for the main menu; the game in progress stays saved.
  void OnListPressed();

 protected:
  void Awake() override;
};

}  // namespace game
