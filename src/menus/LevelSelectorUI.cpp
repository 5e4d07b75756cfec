/*
 * Shows the levels of a pack as a two-column list, two tiles to a row. Setup copies the pack
 * before OpenList reloads the cells, since the list callbacks read the copy. Filling a row makes
 * one or two SetData calls, left tile first; the order matters because the left call hides the
 * right tile.
 */
#include "menus/LevelSelectorUI.h"

#include "records/UserInventoryData.h"
#include "engine/Node.h"
#include "menus/MenuLayout.h"

namespace game {
namespace {

constexpr engine::Vec2 kTile{400, 330};
// Tile centres from the middle of the row: 215 - 400 / 2 = 15 units on either side leave a gap of
// 30 between the tiles.
constexpr float kTileX = 215;

}  // namespace

GroupLevelUI* GroupLevelUI::Create(engine::Node* parent) {
  auto* root = engine::Node::Create("group_level_ui", parent);
  root->Rect().sizeDelta = {0, kHeight};
  auto* ui = root->AddComponent<GroupLevelUI>();
  ui->_first = LevelUI::Create(root, kTile);
  ui->_first->Node()->Rect().anchoredPosition = {-kTileX, 0};
  ui->_second = LevelUI::Create(root, kTile);
  ui->_second->Node()->Rect().anchoredPosition = {kTileX, 0};
  return ui;
}

void GroupLevelUI::SetData(const LevelConfigPtr& level, int index, const LevelSelected& onLevelSelected) {
  _onLevelSelected = onLevelSelected;
  // Looked up at every fill, so a refresh after an inventory change shows a newly completed level.
  const bool completed = level && LevelBrowserUI::IsCompleted(level->id);
  if (index % 2 == 0) {
    _firstLevelConfig = level;
    _first->Setup(level, completed, onLevelSelected, true);
    // Hidden until the odd call shows it again, so a recycled row with one level does not keep the
    // right tile of its previous use.
    _second->Node()->SetActive(false);
  } else {
    _secondLevelConfig = level;
    _second->Node()->SetActive(true);
    _second->Setup(level, completed, onLevelSelected, true);
  }
}

LevelSelectorUI* LevelSelectorUI::Create(engine::Node* parent) {
  auto* root = engine::Node::Create("level_selector_normal", parent);
  MenuLayout::Stretch(root);
  auto* ui = root->AddComponent<LevelSelectorUI>();
  BuildList(root, ui);
  ui->listView->RegisterTemplate(kRowTemplate,
                                 engine::Template([](engine::Node* p) { return GroupLevelUI::Create(p)->Node(); }));
  return ui;
}

void LevelSelectorUI::Setup(const LevelPack& levelPack, LevelSelected onLevelSelected) {
  _levelPack = levelPack;
  HoldPictures(_levelPack.levelConfigs);
  OpenList(levelPack.id, std::move(onLevelSelected));
}

int LevelSelectorUI::NumberOfCells(engine::ui::RecyclingListView&) {
  // Rounds up so that an odd last level gets a row: 5 levels give 3 rows, 4 give 2, none gives 0.
  return static_cast<int>((_levelPack.levelConfigs.size() + 1) / 2);
}

float LevelSelectorUI::CellHeight(engine::ui::RecyclingListView&, int) { return GroupLevelUI::kHeight; }

engine::ui::RecyclingListCell* LevelSelectorUI::CellForIndex(engine::ui::RecyclingListView& list, int) {
  return list.CreateCell(kRowTemplate);
}

void LevelSelectorUI::FillCell(engine::ui::RecyclingListView&, engine::ui::RecyclingListCell& cell, int index) {
  auto* row = cell.Node()->GetComponent<GroupLevelUI>();
  if (!row) return;
  const auto& levels = _levelPack.levelConfigs;
  const std::size_t first = static_cast<std::size_t>(index) * 2;
  if (first < levels.size()) row->SetData(levels[first], static_cast<int>(first), _onLevelSelected);
  // With 5 levels, row 2 has first = 4, so index 5 is out of range and the right tile stays
  // hidden.
  if (first + 1 < levels.size()) row->SetData(levels[first + 1], static_cast<int>(first + 1), _onLevelSelected);
}

}  // namespace game
