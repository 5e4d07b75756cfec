#pragma once
// What the three level browsers share: a recycling list on a scroll area that works inside the
// swipe pages, a slider beside it that drives it, and the memory of each topic's scroll position
// (UserSettingData.levelScrollPositions, 1 = top). Opening a list remembers the topic as the selected
// one, restores its last position (again one frame later, once the list has laid itself out), and
// from then on stores every movement. While enabled, an inventory change refreshes the cells.
#include <memory>
#include <string>
#include <vector>

#include "base/Connection.h"
#include "engine/Component.h"
#include "engine/Texture.h"
#include "engine/ui/RecyclingListView.h"
#include "menus/LevelUI.h"

namespace engine::ui {
class Slider;
}

namespace game {

class NestedChildScrollRect;
class UserSettingData;
class UserInventoryData;

class LevelBrowserUI : public engine::Component, public engine::ui::IRecyclingListDelegate {
 public:
  NestedChildScrollRect* scrollRect = nullptr;
  engine::ui::RecyclingListView* listView = nullptr;
  engine::ui::Slider* scrollBar = nullptr;

  void OnCellSelected(engine::ui::RecyclingListView&, int) override {}

  // Whether the player's inventory lists the level as completed.
  static bool IsCompleted(const std::string& levelId);

 protected:
  // The list area (leaving room for the slider on the right) and the slider, under root.
  static void BuildList(engine::Node* root, LevelBrowserUI* ui);

  // The browser's data is built: remember the topic, reload the cells, restore the position.
  void OpenList(const std::string& packId, LevelSelected onLevelSelected);

  void OnEnable() override;

  // Keeps the solved levels' picture sprites alive while the list is open, so tiles scrolling in
  // find them in the sprite cache instead of building them again.
  void HoldPictures(const std::vector<LevelConfigPtr>& levels, bool clear = true);

  static UserInventoryData& Inventory();
  UserSettingData* _userSettingData = nullptr;
  LevelSelected _onLevelSelected;

 private:
  // The list asks this browser for its cells; the slider scrolls the list.
  void Bind();
  engine::Routine RestoreRoutine();
  void RestorePosition();
  void OnScrolled(engine::Vec2 position);
  void OnInventoryChanged();
  void AttachScrollListener();
  void DetachScrollListener();

  std::vector<std::shared_ptr<engine::Sprite>> _heldSprites;
  std::uint32_t _scrollListener = 0;
  engine::RoutineHandle _restoring;
  base::Connection _onInventory;
};

}  // namespace game
