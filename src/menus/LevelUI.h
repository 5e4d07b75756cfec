#pragma once
// Level tiles shared by the browsers and the result view: one level (its picture once solved, a
// placeholder with the board size before) and a chain row of such tiles with connectors.
//
//   auto* row = game::LevelEvoUI::Create(parent, {960, 300});
//   row->Setup(*chain, types, [](LevelConfigPtr level) { ... });   // types: level id -> state
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "puzzle/LevelConfig.h"
#include "puzzle/LevelEvoConfig.h"

namespace engine {
class CanvasGroup;
class Image;
class Node;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine

namespace game {

enum class LevelEvoType : int { Locked = 0, Unlocked = 1, Completed = 2 };

using LevelSelected = std::function<void(LevelConfigPtr)>;

class LevelUI : public engine::Component {
 public:
  // A tile of the given size under parent (named "level" until Setup names it after its level).
  static LevelUI* Create(engine::Node* parent, engine::Vec2 size);

  void Setup(LevelConfigPtr level, bool isCompleted, LevelSelected onLevelSelected, bool showName);
  void OnLevelSelected();

  engine::CanvasGroup* canvasGroup = nullptr;
  engine::ui::Button* button = nullptr;
  engine::Image* imageLevel = nullptr;
  engine::Node* imageUnsolved = nullptr;
  engine::ui::Text* textName = nullptr;

  const LevelConfigPtr& Level() const { return _levelConfig; }

 private:
  LevelConfigPtr _levelConfig;
  LevelSelected _onLevelSelected;
};

class LevelEvoUI : public engine::Component {
 public:
  static constexpr int kTiles = 5;  // the longest chain a row shows

  // A row of kTiles tiles with connectors between them and a title above.
  static LevelEvoUI* Create(engine::Node* parent, engine::Vec2 size);

  // Types missing from the map count as Locked. Tiles past the chain's length are hidden.
  void Setup(const LevelEvoConfig& chain, const std::unordered_map<std::string, LevelEvoType>& types,
             LevelSelected onLevelSelected);

  std::vector<LevelUI*> levelUIs;
  engine::ui::Text* textName = nullptr;
  std::vector<engine::Image*> lines;  // lines[i] joins tile i and tile i + 1
  std::vector<engine::Node*> locks;   // locks[i]: the badge on tile i while it is locked

 private:
  float _width = 0;  // of the row
  float _tile = 0;   // a tile's side at full size
  float _gap = 0;    // distance between tile centres, for the chain shown
  bool _lineArt = false;
};

}  // namespace game
