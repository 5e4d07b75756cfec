#pragma once
// The one place that knows every screen and every process-wide service: the executable calls these
// once at start, before the first scene loads.
#include <string>
#include <string_view>

namespace game {

struct LaunchOptions;

// Registers every scene by name with the engine's scene manager.
void RegisterScenes();

// Registers the services that exist before any scene: deployment settings (store pages, privacy
// page, service addresses), the assets folder, the way links open.
void RegisterProcessServices(const LaunchOptions& options);

// Finishes what outlives the frame loop before the process tears down its statics: the record
// writer's queue (its record layouts are statics too).
void ShutdownProcessServices();

// A level named with --level must exist in the catalogue; empty when it does (or none was named),
// otherwise what to tell the person who started the game.
std::string CheckLaunchLevel(const LaunchOptions& options);

}  // namespace game
