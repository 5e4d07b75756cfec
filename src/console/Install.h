#pragma once
// Installs the development console for the run: the overlay, the screen-recording cursor, the
// game's commands and the scripts' way in (engine::IScriptConsole). Only authoring runs
// (`tessel --authoring`) of builds with the console get one; the executable decides.
namespace game {

class DevConsole;

// Once per process, before or after the first scene; later calls return the same console.
DevConsole& InstallDevConsole();

}  // namespace game
