/*
 * Builds the development console on the first call and returns that same object on later ones; the
 * cursor is created before the commands because their registration takes it as an argument.
 */
#include "console/Install.h"

#include "base/Locator.h"
#include "console/ConsoleUI.h"
#include "console/DevConsole.h"
#include "console/GameCommands.h"
#include "console/TouchCursorUI.h"
#include "engine/Script.h"

namespace game {

DevConsole& InstallDevConsole() {
  static DevConsole console;
  static bool installed = false;
  if (installed) return console;
  installed = true;
  TouchCursorUI* cursor = TouchCursorUI::Create();
  ConsoleUI::Create(console);
  RegisterGameCommands(console, cursor);
  base::Locator<engine::IScriptConsole>::Set(&console);
  console.Print("Tessel development console: help lists the commands", false);
  return console;
}

}  // namespace game
