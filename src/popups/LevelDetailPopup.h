#pragma once
// A finished level from the level browser: its picture in colour, its name and fact, and a button
// that plays it again.
#include <functional>
#include <string>
#include <string_view>
#include <tuple>

#include "popups/Popup.h"
#include "puzzle/LevelConfig.h"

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

class LevelDetailPopup : public Popup {
 public:
  struct Data {
    LevelConfigPtr levelConfig;
    std::function<void(const std::string& levelId)> onReplay;
  };

  struct Parts {
    engine::ui::Button* close = nullptr;
    engine::Image* picture = nullptr;
    engine::ui::Text* name = nullptr;
    engine::ui::Text* factTitle = nullptr;
    engine::ui::Text* factDesc = nullptr;
    engine::ui::Button* replay = nullptr;
    auto Tie() { return std::tie(close, picture, name, factTitle, factDesc, replay); }
  };

  explicit LevelDetailPopup(const Parts& parts) : _parts(parts) {}
  LevelDetailPopup(const LevelDetailPopup&) = default;

  // The template: panel with "btn_close", "img_picture", "txt_name", "txt_fact_title",
  // "txt_fact_desc" and "buttons/btn_replay".
  static LevelDetailPopup* Build(engine::Node* parent);

  // The name as shown: the part after the first "/" (up to the next one) when there is one.
  static std::string DisplayName(std::string_view name);

  void OnReplay();
  void OnClosePressed();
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
