#pragma once
// "MainMenu": the topics, their level lists and the settings. Opened directly (`tessel --scene
// MainMenu`) it boots the records, popups and catalogue itself first.
namespace game {

class MainMenuController;

void RegisterMainMenuScene();
// The controller of the menu scene that is loaded, or null.
MainMenuController* CurrentMainMenu();

}  // namespace game
