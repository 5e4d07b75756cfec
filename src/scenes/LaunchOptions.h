#pragma once
// How the executable was started (`tessel --help`), readable by the scenes: e.g. authoring mode or
// the level a development run opens.
#include <string>

#include "engine/Math.h"

namespace game {

struct LaunchOptions {
  bool headless = false;
  bool authoring = false;  // designer tools and extra logging for content work
  int width = 1080, height = 1920;
  bool hasSafeArea = false;
  engine::Rect safeArea;  // pixels, y from the bottom
  std::string dataDir;    // empty: the platform's default
  std::string assetsDir;  // empty: the build's own assets folder
  std::string scriptPath;
  std::string sceneName;  // empty: the start-up scene
  std::string levelId;    // --level: the level a scene opened directly starts with
  int frames = -1;        // stop after this many frames; negative: no limit
  // The browser page's origin ("https://host:port"): server addresses given as paths are on it.
  std::string pageOrigin;

  static LaunchOptions& Current();
};

}  // namespace game
