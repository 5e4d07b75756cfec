#pragma once
// Shown when the last heart is lost: continue with extra hearts for a rewarded video, replay the
// level, or go back to the level list.
#include <functional>

#include "popups/Popup.h"

namespace engine {
class Node;
}

namespace game {

class GameOverPopup : public Popup {
 public:
  struct Data {
    int heart = 0;  // hearts a continue grants
    std::function<void()> OnContinue;
    std::function<void()> OnReplay;
    std::function<void()> OnListPress;  // carried; the list button has its own navigation
  };

  GameOverPopup() = default;
  GameOverPopup(const GameOverPopup&) = default;

  // The template: panel with "txt_title", "btn_continue"/"txt_continue" (rich text with the heart
  // icon), and "buttons/btn_replay", "buttons/btn_list".
  static GameOverPopup* Build(engine::Node* parent);

  void OnContinuePressed();
  void OnReplayPressed();
  void OnListPressed();

  void OnWillShow() override;

 protected:
  void Awake() override;

 private:
  Data _data;
};

}  // namespace game
