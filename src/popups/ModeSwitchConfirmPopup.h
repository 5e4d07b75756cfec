#pragma once
// The confirmation before paper mode is switched on or off. Switching restarts the current level
// from an empty board in the new mode: the settings are saved, the game in progress is cleared and
// the game screen is loaded again (the selected level is still in the memory cache), and every
// open popup closes.
#include <string>
#include <tuple>

#include "engine/Node.h"
#include "popups/Popup.h"

namespace engine::ui {
class Button;
}

namespace game {

class ModeSwitchConfirmPopup : public Popup {
 public:
  struct Parts {
    engine::ui::Button* cancel = nullptr;
    engine::ui::Button* confirm = nullptr;
    auto Tie() { return std::tie(cancel, confirm); }
  };

  void OnTurnOnClicked();
  void OnCancelPressed();

  std::vector<std::size_t> MissingParts() override;

 protected:
  ModeSwitchConfirmPopup(bool paperMode, const Parts& parts) : _parts(parts), _paperMode(paperMode) {}
  ModeSwitchConfirmPopup(const ModeSwitchConfirmPopup&) = default;

  // The template under a root of that name: panel with "txt_title", "txt_message" and
  // "buttons/btn_cancel", "buttons/btn_confirm".
  template <class T>
  static T* BuildAs(engine::Node* parent, const std::string& name, const std::string& title, const std::string& message,
                    const std::string& confirm) {
    Parts parts;
    return BuildPanel(parent, name, title, message, confirm, parts)->AddComponent<T>(parts);
  }

  void Awake() override;
  void OnCloned(const engine::CloneMap& map) override;

 private:
  static engine::Node* BuildPanel(engine::Node* parent, const std::string& name, const std::string& title,
                                  const std::string& message, const std::string& confirm, Parts& parts);
  Parts _parts;
  bool _paperMode;
};

}  // namespace game
