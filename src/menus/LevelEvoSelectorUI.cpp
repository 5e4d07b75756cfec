/*
 * Shows an evolution topic as a list that alternates chains and separators. Setup copies the pack,
 * turns it into a row table in which null stands for a separator, and hands over to OpenList; the
 * list callbacks then read that table by index. Cells are recycled, so FillCell sets a chain row
 * afresh each time.
 */
#include "menus/LevelEvoSelectorUI.h"

#include "engine/Node.h"
#include "menus/MenuArt.h"
#include "menus/MenuLayout.h"
#include "menus/MenuProgress.h"
#include "style/Style.h"

namespace game {

LevelEvoSelectorUI* LevelEvoSelectorUI::Create(engine::Node* parent) {
  auto* root = engine::Node::Create("level_selector_evo", parent);
  MenuLayout::Stretch(root);
  auto* ui = root->AddComponent<LevelEvoSelectorUI>();
  BuildList(root, ui);
  ui->listView->RegisterTemplate("level", engine::Template([](engine::Node* p) {
                                   return LevelEvoUI::Create(p, {900, kChainHeight})->Node();
                                 }));
  ui->listView->RegisterTemplate(
      "line", engine::Template([](engine::Node* p) {
        auto* row = engine::Node::Create("line", p);
        row->Rect().sizeDelta = {0, kSeparatorHeight};
        MenuLayout::Decor(row, "img_separator", MenuArt::kSeparator, {600, 16}, {0, 0},
                          engine::Color{style::kSecondary.r, style::kSecondary.g, style::kSecondary.b, 0.6f});
        return row;
      }));
  return ui;
}

void LevelEvoSelectorUI::Setup(const LevelEvoPack& levelPack, LevelSelected onLevelSelected) {
  // The copy comes first because the rows keep pointers into it; replacing _pack later without
  // rebuilding _data would leave them dangling.
  _pack = levelPack;
  _data.clear();
  _levelTypes = MenuProgress::EvoTypes(_pack, Inventory());
  for (std::size_t i = 0; i < _pack.levelConfigs.size(); ++i) {
    // Only the first chain clears the held sprites; the rest add theirs, so the solved pictures of
    // all chains stay alive.
    HoldPictures(_pack.levelConfigs[i].levelConfigs, i == 0);
    // Separators go between chains and not at the ends: 3 chains give 5 rows, with chains at 0, 2
    // and 4, and a height of 3 * 420 + 2 * 120 = 1500 before padding.
    if (i > 0) _data.push_back(nullptr);
    _data.push_back(&_pack.levelConfigs[i]);
  }
  OpenList(levelPack.id, std::move(onLevelSelected));
}

int LevelEvoSelectorUI::NumberOfCells(engine::ui::RecyclingListView&) { return static_cast<int>(_data.size()); }

float LevelEvoSelectorUI::CellHeight(engine::ui::RecyclingListView&, int index) {
  return _data[static_cast<std::size_t>(index)] ? kChainHeight : kSeparatorHeight;
}

engine::ui::RecyclingListCell* LevelEvoSelectorUI::CellForIndex(engine::ui::RecyclingListView& list, int index) {
  return list.CreateCell(_data[static_cast<std::size_t>(index)] ? "level" : "line");
}

void LevelEvoSelectorUI::FillCell(engine::ui::RecyclingListView&, engine::ui::RecyclingListCell& cell, int index) {
  const LevelEvoConfig* chain = _data[static_cast<std::size_t>(index)];
  if (!chain) return;
  if (auto* row = cell.Node()->GetComponent<LevelEvoUI>()) row->Setup(*chain, _levelTypes, _onLevelSelected);
}

}  // namespace game
