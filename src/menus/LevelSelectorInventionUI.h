#pragma once
// The invention collection as a timeline: a header cell ("top"), then one entry per level on
// alternating sides of the spine ("left", "right"). A level is playable once the one before it is
// completed; the lock states are worked out when the browser first opens (the menu scene, and with it
// this browser, is rebuilt each time the menu is entered).
#include <vector>

#include "menus/LevelBrowserUI.h"
#include "menus/MenuProgress.h"
#include "puzzle/LevelPack.h"

namespace engine {
class CanvasGroup;
class Image;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine

namespace game {

class LevelInventionUI : public engine::Component {
 public:
  // Decor is style::kTimelineDone up to a completed entry, style::kMuted otherwise (recycled
  // entries must not keep the warm colour).
  static constexpr float kHeight = 590;

  // leftSide: the picture left of the spine and the year right of it, or the other way round.
  static LevelInventionUI* Create(engine::Node* parent, bool leftSide);

  void Setup(const LevelConfigPtr& level, LevelInventionType type, const LevelSelected& onLevelSelected);
  void OnLevelSelected();

  engine::CanvasGroup* canvasGroup = nullptr;
  engine::ui::Button* button = nullptr;
  engine::Image* imageLevel = nullptr;
  engine::Node* imageUnsolved = nullptr;
  engine::ui::Text* textName = nullptr;
  engine::ui::Text* textTime = nullptr;
  std::vector<engine::Image*> decors;
  engine::Node* lockBadge = nullptr;

 private:
  LevelConfigPtr _levelConfig;
  LevelSelected _onLevelSelected;
};

class LevelSelectorInventionUI : public LevelBrowserUI {
 public:
  static constexpr float kTopHeight = 438;

  struct LevelData {
    LevelConfigPtr config;
    LevelInventionType type = LevelInventionType::Locked;
  };

  static LevelSelectorInventionUI* Create(engine::Node* parent);

  void Setup(const LevelPack& levelPack, LevelSelected onLevelSelected);
  const std::vector<LevelData>& Data() const { return _levelData; }

  int NumberOfCells(engine::ui::RecyclingListView& list) override;
  float CellHeight(engine::ui::RecyclingListView& list, int index) override;
  engine::ui::RecyclingListCell* CellForIndex(engine::ui::RecyclingListView& list, int index) override;
  void FillCell(engine::ui::RecyclingListView& list, engine::ui::RecyclingListCell& cell, int index) override;

 private:
  bool _isInitialized = false;
  std::vector<LevelData> _levelData;
};

}  // namespace game
