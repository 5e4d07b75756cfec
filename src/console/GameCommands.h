#pragma once
// The game's console commands. Each works through the game's own services — records changed in
// place and saved by the data system, the rules' own fills, the popup system, the scene manager,
// the cloud-save jobs — so what a command makes is a state a player could reach.
namespace game {

class DevConsole;
class TouchCursorUI;

// cursor may be null (no recording cursor then).
void RegisterGameCommands(DevConsole& console, TouchCursorUI* cursor);

}  // namespace game
