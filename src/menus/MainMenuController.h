#pragma once
// The main menu screen: two swipe pages (ordinary topics, evolution topics), a chosen topic's level
// list replacing its page's topic list in place, back, the settings popup, and the hand-over of the
// chosen level to the game screen through the memory cache. Entering the menu again reopens the last
// opened topic (UserSettingData.selectedPackId).
//
//   auto* menu = game::MainMenuController::Build();          // under a new root with its canvas
//   menu->onCompletedLevel = [menu](LevelConfigPtr l) { /* the level's detail popup */ };
#include <functional>
#include <string>

#include "base/Connection.h"
#include "engine/Component.h"
#include "menus/LevelUI.h"
#include "puzzle/LevelEvoPack.h"
#include "puzzle/LevelPack.h"

namespace engine::ui {
class SwipePages;
}

namespace game {

class GameLevelConfigs;
class LevelEvoSelectorUI;
class LevelFilterUI;
class LevelSelectorInventionUI;
class LevelSelectorUI;
class MainMenuTopBar;
class TopicEvoSelectorUI;
class TopicSelectorUI;
class UserSettingData;

inline constexpr const char* kMainMenuSceneName = "MainMenu";
inline constexpr const char* kMainGameSceneName = "MainGame";
// Asked before another level replaces a game the player has worked on.
inline constexpr const char* kReplaceGameMessage =
    "You have a puzzle in progress. Start this one instead? The progress of the other puzzle will be lost.";

class MainMenuController : public engine::Component {
 public:
  enum class ScreenId { World_Normal = 0, World_Evo = 1, Level_Selector_Normal = 2, Level_Selector_Evo = 3 };

  // The whole menu under a new root "MainMenu" (canvas, background, top bar, pages).
  static MainMenuController* Build();

  // A solved level: the scene sets this to open the level's detail popup (whose replay calls
  // LoadLevel). Unset, a solved level opens anew.
  std::function<void(LevelConfigPtr)> onCompletedLevel;

  void OnTopicSelected(const LevelPack& pack);
  void OnEvoTopicSelected(const LevelEvoPack& pack);
  // The level in progress resumes; a level that is solved opens its detail popup; any other opens.
  void OnLevelSelected(const LevelConfigPtr& level);
  // Opens the level: resumes it when it is the saved game, and asks first when another level has a
  // game in progress.
  void LoadLevel(const std::string& levelId);
  void OnBack();
  void OnSettingClicked();
  void ReloadUI();

  ScreenId CurrentScreen() const { return _screenId; }
  MainMenuTopBar* TopBar() const { return _topBar; }
  engine::ui::SwipePages* MainScroll() const { return _mainScrollRect; }
  TopicSelectorUI* TopicSelectorNormal() const { return _topicSelectorNormal; }
  TopicEvoSelectorUI* TopicSelectorEvo() const { return _topicSelectorEvo; }
  LevelSelectorUI* LevelSelectorNormal() const { return _levelSelectorNormal; }
  LevelSelectorInventionUI* LevelSelectorInvention() const { return _levelSelectorInvention; }
  LevelEvoSelectorUI* LevelSelectorEvo() const { return _levelSelectorEvo; }

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void InitUI();
  void OpenLevel(const std::string& levelId);
  void OnInventoryChanged();
  void RestoreUI();
  void OnPageChanged(int page);
  // The header and screen id that belong to what the page shows now.
  void ShowPageState(int page);

  MainMenuTopBar* _topBar = nullptr;
  engine::ui::SwipePages* _mainScrollRect = nullptr;
  TopicSelectorUI* _topicSelectorNormal = nullptr;
  LevelSelectorUI* _levelSelectorNormal = nullptr;
  LevelSelectorInventionUI* _levelSelectorInvention = nullptr;
  TopicEvoSelectorUI* _topicSelectorEvo = nullptr;
  LevelEvoSelectorUI* _levelSelectorEvo = nullptr;
  LevelFilterUI* _levelFilter = nullptr;
  ScreenId _screenId = ScreenId::World_Normal;
  UserSettingData* _userSettingData = nullptr;
  GameLevelConfigs* _levelConfigs = nullptr;

  // What each page shows, so a swipe brings the right header along.
  ScreenId _pageScreen[2] = {ScreenId::World_Normal, ScreenId::World_Evo};
  LevelPack _openPack;
  bool _openInvention = false;
  LevelEvoPack _openEvoPack;
  base::Connection _onInventory;
  bool _loading = false;
};

}  // namespace game
