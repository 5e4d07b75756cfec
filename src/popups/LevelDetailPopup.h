#pragma once
// A finished level from the level browser: its picture in colour, its name and fact, and a button
// that plays it again.
#include <functional>
#include <string>
#include <string_view>

#include "popups/Popup.h"
#include "puzzle/LevelConfig.h"

namespace engine {
class Node;
}

namespace game {

class LevelDetailPopup : public Popup {
 public:
  struct Data {
    LevelConfigPtr levelConfig;
    std::function<void(const std::string& levelId)> onReplay;
  };

  LevelDetailPopup() = default;
  LevelDetailPopup(const LevelDetailPopup&) = default;

  // The template: panel with "btn_close", "img_picture", "txt_name", "txt_fact_title",
  // "txt_fact_desc" and "buttons/btn_replay".
  static LevelDetailPopup* Build(engine::Node* parent);

  // The name as shown: the part after the first "/" (up to the next one) when there is one.
  static std::string DisplayName(std::string_view name);

  void OnReplay();
  void OnWillShow() override;

 protected:
  void Awake() override;

 private:
  Data _data;
};

}  // namespace game
