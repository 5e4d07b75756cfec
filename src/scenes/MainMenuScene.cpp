#include "scenes/MainMenuScene.h"

#include "base/Locator.h"
#include "base/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "menus/MainMenuController.h"
#include "menus/SettingPopup.h"
#include "popups/PopupSystem.h"
#include "scenes/FakeBootstrap.h"

namespace game {
namespace {

engine::Ref<MainMenuController> gMenu;

// The settings popup belongs to the menu; the popup system gets its template the first time a menu
// opens on it.
void EnsureSettingPopup() {
  static engine::Ref<PopupSystem> registeredWith;
  auto* popups = base::Locator<PopupSystem>::Instance();
  if (!popups || registeredWith.Get() == popups) return;
  try {
    popups->Register(SettingPopup::Build(popups->Node()));
    registeredWith = popups;
  } catch (...) {
    base::Log::CurrentException("[MainMenu] building the settings popup failed");
  }
}

void BuildMainMenuScene() {
  auto* boot = engine::Node::Create("Bootstrap");
  boot->AddComponent<FakeBootstrap>();
  EnsureSettingPopup();
  MainMenuController* menu = MainMenuController::Build();
  // The level detail popup is not part of the game yet: a solved level is simply played again.
  menu->onCompletedLevel = nullptr;
  gMenu = menu;
}

}  // namespace

MainMenuController* CurrentMainMenu() { return gMenu.Get(); }

void RegisterMainMenuScene() { engine::SceneManager::Register(kMainMenuSceneName, BuildMainMenuScene); }

}  // namespace game
