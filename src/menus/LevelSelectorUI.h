#pragma once
// The level list of an ordinary topic: rows of two level tiles ("group_level_ui" cells, 360 units
// high). Every level of an ordinary topic is playable.
//
//   auto* levels = game::LevelSelectorUI::Create(page);
//   levels->Setup(pack, [](LevelConfigPtr level) { ... });
#include "menus/LevelBrowserUI.h"
#include "puzzle/LevelPack.h"

namespace game {

class GroupLevelUI : public engine::Component {
 public:
  static constexpr float kHeight = 360;
  static GroupLevelUI* Create(engine::Node* parent);

  // Even index: the first tile shows the level and the second hides; odd: the second tile shows it.
  void SetData(const LevelConfigPtr& level, int index, const LevelSelected& onLevelSelected);

  LevelUI* First() const { return _first; }
  LevelUI* Second() const { return _second; }

 private:
  LevelUI* _first = nullptr;
  LevelUI* _second = nullptr;
  LevelConfigPtr _firstLevelConfig, _secondLevelConfig;
  LevelSelected _onLevelSelected;
};

class LevelSelectorUI : public LevelBrowserUI {
 public:
  static constexpr const char* kRowTemplate = "group_level_ui";
  static LevelSelectorUI* Create(engine::Node* parent);

  void Setup(const LevelPack& levelPack, LevelSelected onLevelSelected);
  const LevelPack& Pack() const { return _levelPack; }

  int NumberOfCells(engine::ui::RecyclingListView& list) override;
  float CellHeight(engine::ui::RecyclingListView& list, int index) override;
  engine::ui::RecyclingListCell* CellForIndex(engine::ui::RecyclingListView& list, int index) override;
  void FillCell(engine::ui::RecyclingListView& list, engine::ui::RecyclingListCell& cell, int index) override;

 private:
  LevelPack _levelPack;
};

}  // namespace game
