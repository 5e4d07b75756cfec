/*
 * Builds the menu's node tree and steers it between topic lists, level lists and the game scene.
 * Build only creates widgets; Start then finds the catalogue and settings, fills the lists,
 * attaches the listeners and reopens the stored topic. The two pages keep separate states in
 * _pageScreen, while _screenId mirrors the page in view and decides what back closes and which
 * header shows. A tapped level passes through OnLevelSelected, LoadLevel and OpenLevel, which
 * store the choice in the memory cache before the scene changes.
 */
#include "menus/MainMenuController.h"

#include <algorithm>
#include <cmath>

#include "base/Locator.h"
#include "base/Log.h"
#include "core/MemCache.h"
#include "game/Signals.h"
#include "data/DataSystem.h"
#include "records/UserInventoryData.h"
#include "data/UserSettingData.h"
#include "engine/Canvas.h"
#include "engine/EventSystem.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/SwipePages.h"
#include "engine/ui/Text.h"
#include "menus/LevelEvoSelectorUI.h"
#include "menus/LevelFilterUI.h"
#include "menus/LevelSelectorInventionUI.h"
#include "menus/LevelSelectorUI.h"
#include "menus/MainMenuTopBar.h"
#include "menus/MenuArt.h"
#include "menus/MenuLayout.h"
#include "menus/SettingPopup.h"
#include "menus/TopicSelectorUI.h"
#include "platform/AppInfo.h"
#include "platform/Screen.h"
#include "popups/ConfirmPopup.h"
#include "popups/FadeScreen.h"
#include "popups/PopupSystem.h"
#include "puzzle/GameLevelConfigs.h"
#include "puzzle/UserGameData.h"
#include "style/Style.h"

namespace game {
namespace {

// Cross-promotion tiles the topic list holds; the remote configuration turns them on by id.
const std::vector<std::string> kPromoTiles{"more_puzzles"};

// A page is a flat colour: a full-screen texture would cost a textured fill per frame for nothing
// the eye notices behind the tiles.
engine::Node* Page(engine::Node* content, const char* name, engine::Color background) {
  auto* page = engine::Node::Create(name, content);
  // As a raycast target the page itself receives touches that miss its tiles.
  page->AddComponent<engine::Image>(nullptr, background)->raycastTarget = true;
  return page;
}

}  // namespace

// No level data is read here, so the lists stay empty until Start. The caller can set
// onCompletedLevel after this returns, since it is looked up at each tap.
MainMenuController* MainMenuController::Build() {
  auto* root = engine::Node::Create(kMainMenuSceneName);
  auto* canvas = root->AddComponent<engine::Canvas>();
  auto* ui = root->AddComponent<MainMenuController>();

  // Pages fill the screen under the top bar.
  const float topInset = canvas->SafeAreaTop();
  const float bottomInset = canvas->SafeAreaBottom();
  // Behind the header's rounded lower corners, where no page reaches.
  auto* backdrop = engine::Node::Create("bar_backdrop", root);
  backdrop->Rect().anchorMin = {0, 1};
  backdrop->Rect().anchorMax = {1, 1};
  backdrop->Rect().pivot = {0.5f, 1};
  backdrop->Rect().sizeDelta = {0, MainMenuTopBar::kHeight + topInset + 10};
  backdrop->AddComponent<engine::Image>(nullptr, style::kPageNormal)->raycastTarget = false;
  auto* pagesNode = engine::Node::Create("main_scroll", root);
  pagesNode->Rect().Stretch();
  // The bar is kHeight + topInset tall, so pages begin 30 units above its lower edge. The backdrop
  // reaches 10 units below that edge and therefore overlaps the pages by 40.
  pagesNode->Rect().SetOffsetMax({0, -(MainMenuTopBar::kHeight + topInset - 30)});
  pagesNode->Rect().SetOffsetMin({0, 0});
  auto* pagesContent = engine::Node::Create("pages", pagesNode);
  ui->_mainScrollRect = pagesNode->AddComponent<engine::ui::SwipePages>();
  ui->_mainScrollRect->content = pagesContent;
  ui->_mainScrollRect->horizontal = true;

  auto* pageNormal = Page(pagesContent, "page_normal", style::kPageNormal);
  auto* pageEvo = Page(pagesContent, "page_evo", style::kPageEvo);
  // Lists stop above the bottom safe area; their content scrolls under the top bar's shadow.
  auto inset = [bottomInset](engine::Node* list) {
    // Only the bottom offset changes; the left one is read back and kept.
    list->Rect().SetOffsetMin({list->Rect().offsetMin().x, bottomInset});
  };
  ui->_topicSelectorNormal = TopicSelectorUI::Create(pageNormal, kPromoTiles);
  ui->_levelSelectorNormal = LevelSelectorUI::Create(pageNormal);
  ui->_levelSelectorInvention = LevelSelectorInventionUI::Create(pageNormal);
  ui->_topicSelectorEvo = TopicEvoSelectorUI::Create(pageEvo);
  ui->_levelSelectorEvo = LevelEvoSelectorUI::Create(pageEvo);
  for (engine::Node* n :
       {ui->_topicSelectorNormal->Node(), ui->_levelSelectorNormal->Node(), ui->_levelSelectorInvention->Node(),
        ui->_topicSelectorEvo->Node(), ui->_levelSelectorEvo->Node()}) {
    inset(n);
  }
  // Each page holds its topic list and its level lists in the same place. Starting with the level
  // lists hidden matches the initial World values in _pageScreen and _screenId.
  ui->_levelSelectorNormal->Node()->SetActive(false);
  ui->_levelSelectorInvention->Node()->SetActive(false);
  ui->_levelSelectorEvo->Node()->SetActive(false);
  // The size filter panel waits for a list that filters by size; it stays hidden.
  ui->_levelFilter = LevelFilterUI::Create(ui->_levelSelectorNormal->Node(), {10, 15, 20});
  ui->_levelFilter->Reset();

  // Created last, so the bar comes after the pages among the root's children where the two
  // overlap.
  ui->_topBar = MainMenuTopBar::Create(root, topInset);
  return ui;
}

// InitUI must run first: RestoreUI needs the catalogue and settings it looks up, and the page
// listener it attaches keeps tabs and header in step when the page is set.
void MainMenuController::Start() {
  InitUI();
  RestoreUI();
}

void MainMenuController::OnEnable() {
  auto* data = base::Locator<DataSystem>::Instance();
  // The connection is not dropped in OnDisable, so this check keeps a second enable from
  // subscribing twice.
  if (!data || _onInventory.Connected()) return;
  _userSettingData = &data->Get<UserSettingData>();
  _onInventory = data->Get<UserInventoryData>().OnDataChanged.Connect(
      base::Delegate<void()>(this, &MainMenuController::OnInventoryChanged));
}

void MainMenuController::OnInventoryChanged() {
  // A menu in the background reloads when it comes back.
  if (IsActiveAndEnabled()) ReloadUI();
}

void MainMenuController::OnDisable() {
  auto* data = base::Locator<DataSystem>::Instance();
  if (!data) return;
  // Scroll positions are kept in memory while scrolling and written once here.
  data->Get<UserSettingData>().Save(false);
}

void MainMenuController::InitUI() {
  _levelConfigs = base::Locator<GameLevelConfigs>::Instance();
  if (auto* data = base::Locator<DataSystem>::Instance()) _userSettingData = &data->Get<UserSettingData>();
  // A missing catalogue is logged but does not stop the setup: ReloadUI returns early, and the
  // bar, tabs and settings button still get their listeners.
  if (!_levelConfigs) base::Log::Error("[MainMenu] no level catalogue: the menu is empty");
  ReloadUI();
  _topBar->ShowWorld();
  _topBar->btnBack->onClick.AddListener([this] { OnBack(); });
  _topBar->btnSettings->onClick.AddListener([this] { OnSettingClicked(); });
  // The tabs only move the pages. Selecting the tab and changing the header are left to
  // onPageChanged, so a tap and a swipe share one path.
  _topBar->tabNormal->onClick.AddListener([this] { _mainScrollRect->SetPage(0); });
  _topBar->tabEvo->onClick.AddListener([this] { _mainScrollRect->SetPage(1); });
  _mainScrollRect->onPageChanged.AddListener([this](int page) { OnPageChanged(page); });
  // Init comes after the listener is attached, so a page change raised from here on reaches the
  // header.
  _mainScrollRect->Init();
  if (auto* fade = base::Locator<FadeScreen>::Instance()) fade->FadeOut(nullptr, FadeScreen::kDefaultSeconds);
  if (platform::AppInfo::IsAndroid()) {
    // Dense screens need the same physical distance before a touch becomes a drag.
    const int t = engine::EventSystem::PixelDragThreshold();
    engine::EventSystem::SetPixelDragThreshold(std::max(t, static_cast<int>(platform::Screen::Dpi() * t / 160)));
  }
}

void MainMenuController::RestoreUI() {
  if (!_userSettingData || !_userSettingData->selectedPackId || _userSettingData->selectedPackId->empty()) return;
  const std::string p = *_userSettingData->selectedPackId;
  // Ordinary packs are searched first, so an id present in both lists would open the ordinary
  // topic.
  if (_levelConfigs) {
    for (const auto& pack : _levelConfigs->levelPacks) {
      if (pack.id != p) continue;
      _mainScrollRect->SetPage(0, false);
      OnTopicSelected(pack);
      return;
    }
    for (const auto& pack : _levelConfigs->levelEvoPacks) {
      if (pack.id != p) continue;
      _mainScrollRect->SetPage(1, false);
      OnEvoTopicSelected(pack);
      return;
    }
  }
  // Reached when neither list holds the id, and also when there is no catalogue to search. The
  // stored id is left unchanged.
  base::Log::Info("[MainMenu] the last topic {0} is gone; showing the topics", p);
  _mainScrollRect->SetPage(0, false);
}

void MainMenuController::OnTopicSelected(const LevelPack& pack) {
  SignalHub::Emit(SceneChangedSignal{"MainMenu-" + pack.id});
  _topicSelectorNormal->Node()->SetActive(false);
  // The pack is copied because the header is drawn from it again later, after a swipe back or an
  // inventory change.
  _openPack = pack;
  _openInvention = pack.id == LevelPack::kInventionPackId;
  auto select = [this](LevelConfigPtr level) { OnLevelSelected(level); };
  if (_openInvention) {
    _topBar->ShowInvention();
    _levelSelectorInvention->Node()->SetActive(true);
    _levelSelectorInvention->Setup(pack, select);
  } else {
    _topBar->ShowNormalHeader(pack);
    _levelSelectorNormal->Node()->SetActive(true);
    _levelSelectorNormal->Setup(pack, select);
  }
  // The invention list shares this screen id with ordinary lists, and _openInvention tells them
  // apart when the header is restored. Both variables are set together: _screenId serves back now,
  // _pageScreen[0] brings the state back after a swipe.
  _screenId = _pageScreen[0] = ScreenId::Level_Selector_Normal;
}

void MainMenuController::OnEvoTopicSelected(const LevelEvoPack& pack) {
  SignalHub::Emit(SceneChangedSignal{"mainmenu-" + pack.id});
  _levelSelectorEvo->Node()->SetActive(true);
  _topicSelectorEvo->Node()->SetActive(false);
  _openEvoPack = pack;
  _levelSelectorEvo->Setup(pack, [this](LevelConfigPtr level) { OnLevelSelected(level); });
  _topBar->ShowEvo();
  // Title and name are set only when a topic opens. ShowPageState merely shows the group again
  // after a swipe, relying on the texts still being there.
  _topBar->SetEvoTitle(pack.title);
  _topBar->txtEvoName->SetText(pack.name);
  _screenId = _pageScreen[1] = ScreenId::Level_Selector_Evo;
}

void MainMenuController::OnLevelSelected(const LevelConfigPtr& level) {
  if (!level) return;
  auto* data = base::Locator<DataSystem>::Instance();
  // The level on the board goes straight back to it, solved before or not.
  if (data && data->Get<UserGameData>().HasSavedGame() && data->Get<UserGameData>().levelId == level->id) {
    LoadLevel(level->id);
    return;
  }
  // Without a data system no level counts as completed, so the tap goes straight to LoadLevel.
  const bool completed = data && data->Get<UserInventoryData>().IsLevelCompleted(level->id);
  if (!completed) {
    LoadLevel(level->id);
  } else if (onCompletedLevel) {
    onCompletedLevel(level);
  } else {
    // Without a detail popup a solved level is simply played again.
    LoadLevel(level->id);
  }
}

void MainMenuController::LoadLevel(const std::string& levelId) {
  if (_loading) return;
  auto* data = base::Locator<DataSystem>::Instance();
  const UserGameData* saved = data ? &data->Get<UserGameData>() : nullptr;
  // With no popup system the question cannot be asked, and the level opens directly.
  auto* popups = base::Locator<PopupSystem>::Instance();
  // Another level replaces the game on the board, so the player says so first.
  if (saved && saved->HasProgress() && saved->levelId != levelId && popups) {
    ConfirmPopup::Data ask;
    ask.message = std::string(kReplaceGameMessage);
    ask.yesString = "Start";
    ask.noString = std::string("Keep It");
    // The answer comes later, when this menu may be gone, so the handler holds a checked Ref and
    // its own copy of the id. It calls OpenLevel because LoadLevel would find the same saved game
    // and ask again.
    ask.onYes = [self = engine::Ref<MainMenuController>(this), levelId] {
      if (self) self->OpenLevel(levelId);
    };
    popups->Show<ConfirmPopup>().data = ask;
    return;
  }
  OpenLevel(levelId);
}

void MainMenuController::OpenLevel(const std::string& levelId) {
  if (_loading) return;
  // Set before the fade starts, so further taps during it are ignored here and in LoadLevel.
  // Nothing in this class clears it: one menu instance opens one level.
  _loading = true;
  auto* data = base::Locator<DataSystem>::Instance();
  const bool resume = data && data->Get<UserGameData>().HasSavedGame() && data->Get<UserGameData>().levelId == levelId;
  // An empty key makes the game screen resume the saved game: its grid, hearts and history.
  core::MemCache::Set(core::MemCache::kSelectLevelId, resume ? std::string() : std::string(levelId),
                      core::MemCache::kInfinity);
  base::Log::Info(resume ? "[MainMenu] Load level {0} (resuming)" : "[MainMenu] Load level {0}", levelId);
  // Captures nothing, so the fade can run it without needing this menu. The cache entry is already
  // written by then.
  auto load = [] { engine::SceneManager::Load(kMainGameSceneName); };
  if (auto* fade = base::Locator<FadeScreen>::Instance()) {
    fade->FadeIn(load, FadeScreen::kDefaultSeconds);
  } else {
    load();
  }
}

void MainMenuController::OnBack() {
  // Only the list on the page in view closes. With topics open on both pages, back on the
  // evolution page leaves _pageScreen[0] alone, and a swipe still finds the ordinary list open.
  if (_screenId == ScreenId::Level_Selector_Evo) {
    _levelSelectorEvo->Node()->SetActive(false);
    _topicSelectorEvo->Node()->SetActive(true);
    _topBar->ShowWorld();
    _screenId = _pageScreen[1] = ScreenId::World_Evo;
  } else if (_screenId == ScreenId::Level_Selector_Normal) {
    // Both lists are hidden without asking which one was open; hiding the inactive one changes
    // nothing.
    _levelSelectorInvention->Node()->SetActive(false);
    _levelSelectorNormal->Node()->SetActive(false);
    _topicSelectorNormal->Node()->SetActive(true);
    _topBar->ShowWorld();
    _screenId = _pageScreen[0] = ScreenId::World_Normal;
  }
  SignalHub::Emit(SceneChangedSignal{"mainmenu"});
  if (_userSettingData) {
    // With the id cleared, RestoreUI returns at once the next time and the menu starts on its
    // topics.
    _userSettingData->selectedPackId = std::string();
    _userSettingData->Save();
  }
}

void MainMenuController::OnSettingClicked() {
  auto* popups = base::Locator<PopupSystem>::Instance();
  if (!popups) {
    base::Log::Warning("[MainMenu] no popup system for the settings");
    return;
  }
  // A popup that fails to build costs only a warning here, instead of an exception leaving the
  // click handler.
  try {
    popups->Show<SettingPopup>();
  } catch (const std::exception& e) {
    base::Log::Warning("[MainMenu] no settings popup: {0}", e.what());
  }
}

void MainMenuController::ReloadUI() {
  // The catalogue is null until InitUI finds it, so an inventory change that arrives earlier ends
  // here.
  if (!_levelConfigs) return;
  _topicSelectorNormal->Setup(_levelConfigs->levelPacks, [this](const LevelPack& pack) { OnTopicSelected(pack); });
  _topicSelectorEvo->Setup(_levelConfigs->levelEvoPacks,
                           [this](const LevelEvoPack& pack) { OnEvoTopicSelected(pack); });
  // The open topic's progress in the header follows too.
  if (_pageScreen[0] == ScreenId::Level_Selector_Normal && !_openInvention && _mainScrollRect->CurrentPage() == 0) {
    // Limited to an ordinary topic in view, since drawing this header at other times would replace
    // the one that belongs there. A topic on the page out of view gets its new count from
    // ShowPageState after the swipe.
    _topBar->ShowNormalHeader(_openPack);
  }
}

void MainMenuController::OnPageChanged(int page) {
  _topBar->SelectTab(page);
  ShowPageState(page);
}

void MainMenuController::ShowPageState(int page) {
  // Page 1 reads the second slot and every other number the first, which keeps the index inside
  // the array.
  _screenId = _pageScreen[page == 1 ? 1 : 0];
  switch (_screenId) {
    case ScreenId::Level_Selector_Normal:
      if (_openInvention) {
        _topBar->ShowInvention();
      } else {
        _topBar->ShowNormalHeader(_openPack);
      }
      break;
    case ScreenId::Level_Selector_Evo: _topBar->ShowEvo(); break;
    // Covers both World ids, whose pages share one header with the title and tabs.
    default: _topBar->ShowWorld(); break;
  }
}

}  // namespace game
