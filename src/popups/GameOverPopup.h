#pragma once
// Shown when the last heart is lost: continue with extra hearts for a rewarded video, replay the
// level, or go back to the level list.
#include <functional>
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

class GameOverPopup : public Popup {
 public:
  struct Data {
    int heart = 0;  // hearts a continue grants
    std::function<void()> OnContinue;
    std::function<void()> OnReplay;
    std::function<void()> OnListPress;  // carried; the list button has its own navigation
  };

  struct Parts {
    engine::ui::Button* cont = nullptr;
    engine::ui::Text* contLabel = nullptr;
    engine::ui::Button* replay = nullptr;
    engine::ui::Button* list = nullptr;
    auto Tie() { return std::tie(cont, contLabel, replay, list); }
  };

  explicit GameOverPopup(const Parts& parts) : _parts(parts) {}
  GameOverPopup(const GameOverPopup&) = default;

  // The template: panel with "txt_title", "btn_continue"/"txt_continue" (rich text with the heart
  // icon), and "buttons/btn_replay", "buttons/btn_list".
  static GameOverPopup* Build(engine::Node* parent);

  void OnContinuePressed();
  void OnReplayPressed();
  void OnListPressed();

  void OnWillShow() override;
  std::vector<std::size_t> MissingParts() override;

 protected:
  void Awake() override;
  void OnCloned(const engine::CloneMap& map) override;

 private:
  Parts _parts;
  Data _data;
};

}  // namespace game
