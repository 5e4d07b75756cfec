#pragma once
// The chains of an evolution topic, one row per chain ("level" cells, 380 units) with a separator
// ("line", 120 units) between chains. A level unlocks when the one before it in the whole topic is
// completed, the last level of a chain unlocking the next chain's first.
#include <unordered_map>
#include <vector>

#include "menus/LevelBrowserUI.h"
#include "puzzle/LevelEvoPack.h"

namespace game {

class LevelEvoSelectorUI : public LevelBrowserUI {
 public:
  static constexpr float kChainHeight = 420;
  static constexpr float kSeparatorHeight = 120;

  static LevelEvoSelectorUI* Create(engine::Node* parent);

  void Setup(const LevelEvoPack& levelPack, LevelSelected onLevelSelected);

  // A row: a chain, or a separator (null).
  const std::vector<const LevelEvoConfig*>& Rows() const { return _data; }
  const std::unordered_map<std::string, LevelEvoType>& LevelTypes() const { return _levelTypes; }

  int NumberOfCells(engine::ui::RecyclingListView& list) override;
  float CellHeight(engine::ui::RecyclingListView& list, int index) override;
  engine::ui::RecyclingListCell* CellForIndex(engine::ui::RecyclingListView& list, int index) override;
  void FillCell(engine::ui::RecyclingListView& list, engine::ui::RecyclingListCell& cell, int index) override;

 private:
  LevelEvoPack _pack;  // the rows point into it
  std::vector<const LevelEvoConfig*> _data;
  std::unordered_map<std::string, LevelEvoType> _levelTypes;
};

}  // namespace game
