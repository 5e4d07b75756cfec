// tessel: the game. See Usage() for the options; scripted headless runs drive tests and screenshots.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "BuildInfo.h"
#include "base/Log.h"
#include "engine/Application.h"
#include "engine/Scene.h"
#include "engine/Script.h"
#include "core/MemCache.h"
#include "platform/AppInfo.h"
#include "platform/Assets.h"
#include "platform/Files.h"
#include "platform/desktop/CrashHandler.h"
#include "scenes/LaunchOptions.h"
#include "scenes/Scenes.h"
#include "scenes/StartScene.h"
#if TESSEL_DEV_CONSOLE
#include "console/Install.h"
#endif

namespace {

// A headless run without --frames or --script stops after this many frames rather than forever.
constexpr int kDefaultHeadlessFrames = 600;

#if TESSEL_DEV_CONSOLE
// Usage puts this after the --authoring line, so the help mentions the console only in builds that
// contain it.
constexpr const char* kConsoleNote =
    ", with the development console (back-quote or a\n"
    "                        four-finger tap opens it; help lists its commands)";
#else
// Defined even without the console, because the format string in Usage has a %s for it in both
// kinds of build.
constexpr const char* kConsoleNote = "";
#endif

// The caller picks the stream: stdout when help was asked for, stderr after an unknown option.
void Usage(std::FILE* out) {
  std::fprintf(out,
               "usage: tessel [options]\n"
               "  --headless            no window, silent audio, exactly 1/60 s per frame\n"
               "  --data-dir DIR        folder of the player's records and preferences\n"
               "  --assets DIR          content folder (default: ../share/tessel/assets beside the\n"
               "                        executable when installed, else %s)\n"
               "  --screen WxH          simulated screen size in pixels (default 1080x1920)\n"
               "  --safe-area X,Y,W,H   safe area in pixels, y from the bottom\n"
               "  --script FILE         play a JSON Lines script (exit 2: malformed line, 3: failed step)\n"
               "  --frames N            stop after N frames\n"
               "  --scene NAME          open a registered scene instead of the start-up scene\n"
               "  --authoring           content authoring mode%s\n"
               "  --level ID            the level a scene opened directly starts with (--scene MainGame)\n",
               tessel::build::kAssetsDir, kConsoleNote);
}

// The copy gives sscanf the terminating null that a string_view does not promise. Each side must
// be from 1 to 16384, so "0x100" is refused. w and h may have been changed even when this returns
// false.
bool ParseSize(std::string_view s, int& w, int& h) {
  return std::sscanf(std::string(s).c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

// r is written only when all four numbers were read and neither size is negative; x and y may be
// below zero.
bool ParseRect(std::string_view s, engine::Rect& r) {
  float x, y, w, h;
  if (std::sscanf(std::string(s).c_str(), "%f,%f,%f,%f", &x, &y, &w, &h) != 4 || w < 0 || h < 0) return false;
  r = {x, y, w, h};
  return true;
}

// The whole string must be a number from 0 to 1000000000, a bound that keeps the cast to int in
// range. "12a" fails because end stops at the "a"; an empty string needs its own test, as end then
// points at the terminator.
bool ParseInt(std::string_view s, int& v) {
  char* end = nullptr;
  const std::string str(s);
  const long n = std::strtol(str.c_str(), &end, 10);
  if (str.empty() || *end != '\0' || n < 0 || n > 1000000000) return false;
  v = static_cast<int>(n);
  return true;
}

// --crash-for-test: how to crash once the crash handler is in place (development builds only).
std::string g_crashForTest;

// 0: parsed; otherwise the exit code.
int ParseArgs(int argc, char** argv, game::LaunchOptions& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    // Steps i on to the option's value, so an option must call it only once. The view points into
    // argv, which lasts for the whole run.
    auto value = [&](std::string_view& out) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "tessel: %s needs a value\n", argv[i]);
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string_view v;
    if (a == "--help" || a == "-h") {
      Usage(stdout);
      // Tells main to leave without starting the game, yet with exit code 0.
      return -1;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--authoring") {
      o.authoring = true;
    } else if (a == "--data-dir") {
      if (!value(v)) return 1;
      o.dataDir = v;
    } else if (a == "--assets") {
      if (!value(v)) return 1;
      o.assetsDir = v;
    } else if (a == "--level") {
      if (!value(v)) return 1;
      o.levelId = v;
      core::MemCache::Set(core::MemCache::kSelectLevelId, std::string(v));
    } else if (a == "--script") {
      if (!value(v)) return 1;
      o.scriptPath = v;
    } else if (a == "--scene") {
      if (!value(v)) return 1;
      o.sceneName = v;
    } else if (a == "--screen") {
      if (!value(v) || !ParseSize(v, o.width, o.height)) {
        std::fprintf(stderr, "tessel: --screen wants WxH, e.g. 1080x1920\n");
        return 1;
      }
    } else if (a == "--safe-area") {
      if (!value(v) || !ParseRect(v, o.safeArea)) {
        std::fprintf(stderr, "tessel: --safe-area wants X,Y,W,H\n");
        return 1;
      }
      o.hasSafeArea = true;
    } else if (a == "--crash-for-test" && tessel::build::kDevelopmentBuild) {
      // Builds that are not for development never get here; for them the option is reported as
      // unknown.
      if (!value(v) || (v != "segv" && v != "abort" && v != "terminate")) {
        std::fprintf(stderr, "tessel: --crash-for-test wants segv, abort or terminate\n");
        return 2;
      }
      g_crashForTest = std::string(v);
    } else if (a == "--frames") {
      if (!value(v) || !ParseInt(v, o.frames)) {
        std::fprintf(stderr, "tessel: --frames wants a whole number\n");
        return 1;
      }
    } else {
      std::fprintf(stderr, "tessel: unknown option %s\n", argv[i]);
      Usage(stderr);
      return 1;
    }
  }
  return 0;
}

// Every run also writes its log beside the player's records.
void OpenLogFile() {
  // A log file that cannot be opened is only reported, whether by a false result or an exception,
  // and the game goes on without it.
  try {
    const std::filesystem::path root = platform::Files::DataRoot();
    std::filesystem::create_directories(root);
    if (!base::Log::OpenFile((root / "tessel.log").string()))
      base::Log::Warning("[Tessel] cannot write the log file in {0}", root.string());
  } catch (const std::exception& e) {
    base::Log::Exception(e, "[Tessel] cannot open the log file");
  }
}

// The order of the first steps matters: SDL's drivers are chosen through the environment before
// the application exists, and the data root is set before the log and the crash file are placed
// under it.
int RunGame(const game::LaunchOptions& o) {
  if (o.headless) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  } else if (std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
    // Prefers X11 when a display is there, unless the user has already chosen a driver.
    setenv("SDL_VIDEODRIVER", "x11", 1);
  }
  if (!o.dataDir.empty()) platform::Files::SetDataRoot(o.dataDir);
  OpenLogFile();
  // Installed ahead of the services, so that a crash while they start is handled too.
  platform::InstallCrashHandler(platform::Files::DataRoot() / "telemetry" / platform::kCrashFileName,
                                platform::AppInfo::VersionText());
  if (!g_crashForTest.empty()) platform::CrashForTest(g_crashForTest);
  game::RegisterProcessServices(o);
  base::Log::Info("[Tessel] Assets: {0}", platform::AssetsRoot().string());
  if (const std::string problem = game::CheckLaunchLevel(o); !problem.empty()) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    return 1;
  }

  engine::AppConfig config;
  config.headless = o.headless;
  config.width = o.width;
  config.height = o.height;
  // Without --safe-area the config keeps its own default.
  if (o.hasSafeArea) config.safeArea = o.safeArea;
  engine::Application app(config);

  game::RegisterScenes();
  const std::string first = o.sceneName.empty() ? std::string(game::kStartSceneName) : o.sceneName;
  // Tested before Start, so a mistyped --scene ends the run with 1.
  if (!engine::SceneManager::IsRegistered(first)) {
    base::Log::Error("[Tessel] Unknown scene: {0}", first);
    return 1;
  }
  app.Start(first);
#if TESSEL_DEV_CONSOLE
  // A designer's or a test's run; a player's never has one.
  if (o.authoring) game::InstallDevConsole();
#endif

  if (!o.scriptPath.empty()) {
    const int code = engine::ScriptRunner::RunFile(app, o.scriptPath, o.frames);
    if (code != engine::kScriptOk || o.headless || app.QuitRequested()) return code;
    // A windowed run stays open after its script until the window closes.
  } else if (o.headless) {
    // A negative count means that --frames was not given; an explicit 0 is kept and runs no
    // frames.
    app.RunFrames(o.frames >= 0 ? o.frames : kDefaultHeadlessFrames);
    return app.ExitCode();
  } else if (o.frames >= 0) {
    app.RunFrames(o.frames);
    return app.ExitCode();
  }
  // Reached by windowed runs without a frame limit, and after a windowed script that succeeded
  // without asking to quit.
  return app.Run();
}

}  // namespace

int main(int argc, char** argv) {
  // The shared instance is filled in place, so code that calls Current() later sees the parsed
  // options.
  game::LaunchOptions& options = game::LaunchOptions::Current();
  // The -1 for help becomes 0 and other codes pass through. Nothing has been registered yet, so
  // there is nothing to shut down.
  if (const int code = ParseArgs(argc, argv, options); code != 0) return code < 0 ? 0 : code;
  // Stays 1 if RunGame throws, since the assignment is then skipped.
  int code = 1;
  try {
    code = RunGame(options);
  } catch (...) {
    // Bad input must not crash the game; whatever escaped is logged and reported.
    base::Log::CurrentException("[Tessel] Unhandled failure");
  }
  // Runs after both a normal return and a caught exception. By now the Application, a local of
  // RunGame, is already destroyed.
  game::ShutdownProcessServices();
  return code;
}
