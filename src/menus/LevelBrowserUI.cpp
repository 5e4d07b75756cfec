/*
 * Gives the level browsers their shared list and slider and keeps the scroll position of each
 * topic in the settings record. A derived browser builds its widgets once through BuildList,
 * prepares its own rows, then calls OpenList, which reloads the cells and restores the position.
 * List and slider each move the other; the slider is set without notification when the list leads,
 * so the two do not chase each other. The scroll listener stays detached during a restore and
 * records movements after it.
 */
#include "menus/LevelBrowserUI.h"

#include <algorithm>

#include "base/Locator.h"
#include "base/Log.h"
#include "data/DataSystem.h"
#include "records/UserInventoryData.h"
#include "data/UserSettingData.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/PictureSprite.h"
#include "engine/ui/Slider.h"
#include "menus/MenuArt.h"
#include "menus/MenuLayout.h"
#include "menus/NestedChildScrollRect.h"
#include "style/Style.h"

namespace game {
namespace {

constexpr float kSliderWidth = 44;
constexpr float kSliderMargin = 22;

}  // namespace

UserInventoryData& LevelBrowserUI::Inventory() {
  // Without a data system this one shared, default-built record is returned, so callers get a
  // reference instead of having to test for null.
  static UserInventoryData nothing;
  auto* data = base::Locator<DataSystem>::Instance();
  return data ? data->Get<UserInventoryData>() : nothing;
}

bool LevelBrowserUI::IsCompleted(const std::string& levelId) { return Inventory().IsLevelCompleted(levelId); }

void LevelBrowserUI::HoldPictures(const std::vector<LevelConfigPtr>& levels, bool clear) {
  // Clearing is optional so that a topic of several groups can call this once per group: the first
  // call drops the old sprites, the later ones add to them.
  if (clear) _heldSprites.clear();
  const UserInventoryData& inventory = Inventory();
  for (const auto& level : levels) {
    if (level && level->spr && inventory.IsLevelCompleted(level->id))
      _heldSprites.push_back(engine::SpriteFromPicture(level->spr));
  }
}

void LevelBrowserUI::BuildList(engine::Node* root, LevelBrowserUI* ui) {
  auto area = MenuLayout::BuildScrollArea(root, "list");
  // The slider's column stays clear on the right.
  area.root->Rect().SetOffsetMax({-(kSliderWidth + 2 * kSliderMargin), 0});
  // The left is inset by the same amount, 44 + 2 * 22 = 88 units, so the list stays centred under
  // root.
  area.root->Rect().SetOffsetMin({kSliderWidth + 2 * kSliderMargin, 0});
  area.scroll->movementType = engine::ui::ScrollRect::MovementType::Elastic;
  ui->scrollRect = area.scroll;
  ui->listView = area.root->AddComponent<engine::ui::RecyclingListView>();
  ui->listView->paddingTop = 30;
  ui->listView->paddingBottom = 60;
  ui->listView->overscan = 200;

  auto* bar = engine::Node::Create("scroll_bar", root);
  bar->Rect().anchorMin = {1, 0};
  bar->Rect().anchorMax = {1, 1};
  bar->Rect().pivot = {1, 0.5f};
  // The bar is anchored to the full height of root, so -120 makes it 120 units shorter, 60 at each
  // end around the centred pivot.
  bar->Rect().sizeDelta = {kSliderWidth, -120};
  bar->Rect().anchoredPosition = {-kSliderMargin, 0};
  auto* track = bar->AddComponent<engine::Image>(MenuArt::Get(MenuArt::kSliderTrack), style::kScrollTrack);
  if (!track->sprite) track->sprite = style::RoundedSprite();
  track->type = engine::Image::Type::Sliced;
  // The handle moves inside an area inset by its own radius, so it never leaves the track.
  auto* handleArea = engine::Node::Create("handle_area", bar);
  handleArea->Rect().Stretch();
  handleArea->Rect().SetOffsetMin({0, kSliderWidth * 0.5f});
  handleArea->Rect().SetOffsetMax({0, -kSliderWidth * 0.5f});
  auto* handle = engine::Node::Create("handle", handleArea);
  handle->Rect().sizeDelta = {kSliderWidth, kSliderWidth};
  auto* knob = handle->AddComponent<engine::Image>(MenuArt::Get(MenuArt::kSliderHandle), style::kScrollHandle);
  if (!knob->sprite) knob->sprite = style::RoundedSprite();
  ui->scrollBar = bar->AddComponent<engine::ui::Slider>();
  ui->scrollBar->handleRect = handle;
  // The slider counts 0 at the top, while the scroll position counts 1 there; hence the 1 - v
  // conversions in the other methods.
  ui->scrollBar->direction = engine::ui::Slider::Direction::TopToBottom;
  ui->scrollBar->SetTargetGraphic(knob);
  ui->Bind();
}

void LevelBrowserUI::Bind() {
  if (listView) listView->SetDelegate(this);
  if (scrollBar) {
    scrollBar->onValueChanged.AddListener([this](float v) {
      if (scrollRect) scrollRect->SetVerticalNormalizedPosition(1 - v);
    });
  }
}

void LevelBrowserUI::OnEnable() {
  // Nothing here drops the connection on disable, so a second enable finds it connected and must
  // not add another.
  if (!_onInventory.Connected())
    _onInventory = Inventory().OnDataChanged.Connect(base::Delegate<void()>(this, &LevelBrowserUI::OnInventoryChanged));
}

void LevelBrowserUI::OnInventoryChanged() {
  // A hidden browser refreshes when it is opened again.
  if (!IsActiveAndEnabled()) return;
  if (listView) listView->RefreshVisibleCells();
}

void LevelBrowserUI::OpenList(const std::string& packId, LevelSelected onLevelSelected) {
  _onLevelSelected = std::move(onLevelSelected);
  auto* data = base::Locator<DataSystem>::Instance();
  _userSettingData = data ? &data->Get<UserSettingData>() : nullptr;
  if (_userSettingData) {
    _userSettingData->selectedPackId = packId;
    _userSettingData->Save();
  } else {
    base::Log::Warning("[MainMenu] no settings record: scroll positions are not kept");
  }
  if (listView) listView->ReloadData();
  // The restore below moves the list; with the listener still attached, that could be stored as a
  // scroll by the player.
  DetachScrollListener();
  StopRoutine(_restoring);
  RestorePosition();
  _restoring = StartRoutine(RestoreRoutine());
  // An inactive browser cannot run the routine: the first restore has to do.
  if (!_restoring) AttachScrollListener();
}

engine::Routine LevelBrowserUI::RestoreRoutine() {
  co_await engine::NextFrame{};
  RestorePosition();
  AttachScrollListener();
}

void LevelBrowserUI::RestorePosition() {
  // A topic with no stored position opens at the top. A stored value below 0, which the elastic
  // list can leave behind, is raised to 0: -0.03 becomes 0, 0.8 stays.
  float p = 1;
  if (_userSettingData && _userSettingData->selectedPackId) {
    const auto& positions = _userSettingData->levelScrollPositions;
    if (auto it = positions.find(*_userSettingData->selectedPackId); it != positions.end())
      p = std::max(0.0f, it->second);
  }
  if (scrollRect) {
    // Left-over momentum would carry the list away from the restored position.
    scrollRect->StopMovement();
    scrollRect->SetVerticalNormalizedPosition(p);
  }
  if (listView) listView->LateUpdate();
  if (scrollBar) scrollBar->SetValueWithoutNotify(1 - p);
}

void LevelBrowserUI::AttachScrollListener() {
  // 0 means no listener, so a second attach does nothing and the id needed for removal is not
  // overwritten.
  if (_scrollListener || !scrollRect) return;
  _scrollListener = scrollRect->onValueChanged.AddListener([this](engine::Vec2 v) { OnScrolled(v); });
}

void LevelBrowserUI::DetachScrollListener() {
  if (_scrollListener && scrollRect) scrollRect->onValueChanged.RemoveListener(_scrollListener);
  _scrollListener = 0;
}

void LevelBrowserUI::OnScrolled(engine::Vec2 position) {
  if (scrollBar && scrollRect) scrollBar->SetValueWithoutNotify(1 - scrollRect->VerticalNormalizedPosition());
  // Updates the record in memory without a Save; this runs on each scroll event.
  if (_userSettingData && _userSettingData->selectedPackId && !_userSettingData->selectedPackId->empty()) {
    _userSettingData->levelScrollPositions[*_userSettingData->selectedPackId] = position.y;
  }
}

}  // namespace game
