/*
 * Builds the menu scene and remembers its controller so that other code can reach it through
 * CurrentMainMenu. The boot node comes first, because the menu is built on the services it
 * registers.
 */
#include "scenes/MainMenuScene.h"

#include "base/Locator.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "menus/MainMenuController.h"
#include "popups/LevelDetailPopup.h"
#include "popups/PopupSystem.h"
#include "scenes/FakeBootstrap.h"

namespace game {
namespace {

engine::Ref<MainMenuController> gMenu;

void BuildMainMenuScene() {
  auto* boot = engine::Node::Create("Bootstrap");
  boot->AddComponent<FakeBootstrap>();
  MainMenuController* menu = MainMenuController::Build();
  // A solved level is replayed only from its detail popup.
  menu->onCompletedLevel = [](LevelConfigPtr level) {
    auto* popups = base::Locator<PopupSystem>::Instance();
    // Without a popup system or a level the tap does nothing.
    if (!popups || !level) return;
    LevelDetailPopup::Data data;
    data.levelConfig = level;
    data.onReplay = [](const std::string& id) {
      // Looked up at the moment of replay, not captured, so a menu that is gone by then is
      // skipped.
      if (MainMenuController* current = CurrentMainMenu()) current->LoadLevel(id);
    };
    popups->Show<LevelDetailPopup>().data = data;
  };
  gMenu = menu;
}

}  // namespace

MainMenuController* CurrentMainMenu() { return gMenu.Get(); }

void RegisterMainMenuScene() { engine::SceneManager::Register(kMainMenuSceneName, BuildMainMenuScene); }

}  // namespace game
