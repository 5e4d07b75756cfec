#pragma once
// The game screen's back action: replay the level, leave for the level list, or close and play on.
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

// Asked before Replay throws the board away.
inline constexpr const char* kReplayMessage = "Start this puzzle again? Everything on the board will be cleared.";

class PauseGamePopup : public Popup {
 public:
  struct Data {
    std::function<void()> OnReplay;
  };

  struct Parts {
    engine::ui::Button* close = nullptr;
    engine::ui::Button* replay = nullptr;
    engine::ui::Button* list = nullptr;
    auto Tie() { return std::tie(close, replay, list); }
  };

  explicit PauseGamePopup(const Parts& parts) : _parts(parts) {}
  PauseGamePopup(const PauseGamePopup&) = default;

  // The template: panel with "txt_title", "btn_close", "btn_replay", "btn_list".
  static PauseGamePopup* Build(engine::Node* parent);

  // Asks first; Yes closes this popup and replays, No comes back here.
  void OnReplayPressed();
  // Leaves for the main menu; the game in progress stays saved.
  void OnListPressed();
  void OnClosePressed();

  std::vector<std::size_t> MissingParts() override;

 protected:
  void Awake() override;
  void OnCloned(const engine::CloneMap& map) override;

 private:
  Parts _parts;
};

}  // namespace game
