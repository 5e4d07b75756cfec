// tessel in the browser: the same scenes as app/tessel, driven by the browser's frame loop (a blocking
// loop would never give the page a turn). web/tessel-page.js mounts the player's files, measures the
// canvas and then calls tessel_web_start.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "base/Locator.h"
#include "base/Log.h"
#include "core/MemCache.h"
#include "data/RecordWriter.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Node.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Script.h"
#include "engine/text/Font.h"
#include "platform/AppInfo.h"
#include "platform/Files.h"
#include "platform/Screen.h"
#include "platform/desktop/CrashHandler.h"
#include "platform/web/WebPage.h"
#include "popups/PopupSystem.h"
#include "popups/TutorialUI.h"
#include "scenes/LaunchOptions.h"
#include "scenes/Scenes.h"
#include "scenes/StartScene.h"

namespace {

// The IDBFS mount of the player's records and preferences (see tessel-page.js).
constexpr const char* kDataRoot = "/data";

// As the desktop loop: an idle screen sleeps until input or the first routine due (at most this
// long, for clocks), and one where only decoration turns runs at 20 frames a second.
constexpr double kIdleWakeSeconds = 0.25;
constexpr double kIdlePollSeconds = 0.05;
constexpr double kAmbientFrameSeconds = 1.0 / 20.0;

std::unique_ptr<engine::Application>& App() {
  static std::unique_ptr<engine::Application> app;
  return app;
}

bool gSleeping = false;  // the browser's frame callbacks are off; a timer or input runs the next frame

void Wake() {
  if (!gSleeping) return;
  gSleeping = false;
  emscripten_resume_main_loop();
}

// No frame callbacks for `seconds`: the page's timer runs one frame then (tessel_web_tick), and input
// starts the callbacks again (tessel_web_wake).
void Sleep(double seconds) {
  if (!gSleeping) emscripten_pause_main_loop();
  gSleeping = true;
  // clang-format off
  EM_ASM({ if (Module.tesselSleep) Module.tesselSleep($0); }, seconds * 1000.0);
  // clang-format on
}

// Font faces opened in idle time, largest first: the sizes popup texts take, at this screen's scale,
// and those a text shrinking to fit passes on its way down.
struct FaceWarmUp {
  bool built = false;
  std::size_t next = 0;
  std::vector<std::pair<bool, int>> faces;  // bold, pixels
};
FaceWarmUp& Faces() {
  static FaceWarmUp w;
  return w;
}
constexpr int kWarmSizeMin = 28, kWarmSizeMax = 84;  // canvas units

bool FacesWaiting() {
  FaceWarmUp& w = Faces();
  if (!w.built) {
    w.built = true;
    const float scale = engine::Canvas::ScaleFactorFor(platform::Screen::Width(), platform::Screen::Height());
    int last = -1;
    for (int size = kWarmSizeMax; size >= kWarmSizeMin; --size) {
      const int px = static_cast<int>(std::lround(static_cast<float>(size) * scale));
      if (px == last || px <= 0) continue;
      last = px;
      w.faces.emplace_back(false, px);
      w.faces.emplace_back(true, px);
    }
  }
  return w.next < w.faces.size();
}

// The popups of the screen on show: their texts' glyphs rasterised ahead of a first showing.
game::PopupSystem* PopupsToWarm() {
  game::PopupSystem* popups = base::Locator<game::PopupSystem>::Instance();
  return popups && !popups->TextsWarm() ? popups : nullptr;
}

bool IdleWorkWaiting() {
  return !game::RecordWriter::Instance().Idle() || game::TutorialUI::DecodeWaiting() ||
         game::TutorialUI::TextsWaiting() || PopupsToWarm() || engine::text::FontLibrary::Default().NeedsSparePage() ||
         FacesWaiting();
}

// From the browser's frame callback, or from the page's timer while asleep.
void Frame() {
  auto& app = App();
  if (!app) return;
  try {
    app->Step();
  } catch (...) {
    // One bad frame must not stop the page; the next frame tries again.
    base::Log::CurrentException("[Tessel] Frame failed");
  }
  platform::web::TellPageTextWanted();
  if (IdleWorkWaiting()) {
    // clang-format off
    EM_ASM({ if (Module.tesselIdleWork) Module.tesselIdleWork(); });
    // clang-format on
  }
  if (app->QuitRequested()) {
    // A page cannot close itself; it stops drawing and says so.
    gSleeping = false;
    emscripten_cancel_main_loop();
    EM_ASM(
        {
          if (Module.tesselQuit) Module.tesselQuit($0);
        },
        app->ExitCode());
    return;
  }
  if (app->Idle()) {
    const double due = engine::RoutineScheduler::SecondsUntilDue(kIdleWakeSeconds, kIdlePollSeconds);
    if (due > 0.001) {
      Sleep(due);
      return;
    }
  } else if (app->AmbientOnly()) {
    Sleep(kAmbientFrameSeconds);
    return;
  }
  Wake();
}

// The page's query (?scene=MainGame&level=four-leaf&draw=software) becomes the options app/tessel takes.
void ParseArgs(int argc, char** argv, game::LaunchOptions& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view a = argv[i], v = argv[i + 1];
    if (a == "--scene") {
      o.sceneName = v;
    } else if (a == "--level") {
      o.levelId = v;
      core::MemCache::Set(core::MemCache::kSelectLevelId, std::string(v));
    } else if (a == "--draw") {
      platform::web::SetSoftwareDrawing(v == "software");
    } else if (a == "--authoring") {
      o.authoring = v == "1";
    } else {
      base::Log::Warning("[Tessel] Unknown page option {0}", std::string(a));
    }
  }
}

std::string& Scratch() {
  static std::string s;
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  ParseArgs(argc, argv, game::LaunchOptions::Current());
  // The page starts the game once the player's files are loaded from the browser's storage.
  EM_ASM({
    if (Module.tesselMain) Module.tesselMain();
  });
  return 0;
}

extern "C" {

// Canvas backing pixels, dots per inch and safe-area insets in backing pixels.
EMSCRIPTEN_KEEPALIVE int tessel_web_start(int width, int height, float dpi, float left, float top, float right,
                                          float bottom) {
  if (App()) return 0;
  try {
    game::LaunchOptions& o = game::LaunchOptions::Current();
    o.headless = false;
    o.width = std::max(1, width);
    o.height = std::max(1, height);
    platform::Files::SetDataRoot(kDataRoot);
    // The server's addresses in the browser's settings are paths on the page's own origin.
    if (const char* origin = emscripten_run_script_string("location.origin")) o.pageOrigin = origin;
    platform::InstallCrashHandler(platform::Files::DataRoot() / "telemetry" / platform::kCrashFileName,
                                  platform::AppInfo::VersionText());
    game::RegisterProcessServices(o);
    if (const std::string problem = game::CheckLaunchLevel(o); !problem.empty()) {
      base::Log::Error("[Tessel] {0}", problem);
      o.levelId.clear();
      o.sceneName.clear();
    }
    engine::AppConfig config;
    config.headless = false;
    config.width = o.width;
    config.height = o.height;
    if (dpi > 0) config.dpi = dpi;
    App() = std::make_unique<engine::Application>(config);
    const float insets[4] = {left, top, right, bottom};
    platform::web::SetInitialPage(o.width, o.height, dpi, insets);

    game::RegisterScenes();
    std::string first = o.sceneName.empty() ? std::string(game::kStartSceneName) : o.sceneName;
    if (!engine::SceneManager::IsRegistered(first)) {
      base::Log::Error("[Tessel] Unknown scene: {0}", first);
      first = game::kStartSceneName;
    }
    App()->Start(first);
    // From here saves are written in the browser's idle time, not in the frame that made them; a
    // pause (the page hidden) or a scene change still writes them at once.
    game::RecordWriter::Instance().SetIdleWrites(true);
  } catch (...) {
    base::Log::CurrentException("[Tessel] Start failed");
    return 0;
  }
  emscripten_set_main_loop(Frame, 0, 0);
  return 1;
}

// For the page's tests: a node's rect in canvas pixels from the top-left and whether it is active, as
// JSON; "null" when there is no such node.
EMSCRIPTEN_KEEPALIVE const char* tessel_web_node(const char* name) {
  engine::Node* n = engine::ScriptRunner::FindNode(name ? name : "");
  if (!n) return "null";
  const auto& rt = n->Rect();
  const auto r = rt.rect();
  const engine::Vec2 a = rt.LocalToWorld({r.xMin(), r.yMin()}), b = rt.LocalToWorld({r.xMax(), r.yMax()});
  const float h = static_cast<float>(App() ? App()->GetWindow().Height() : 0);
  char buffer[160];
  std::snprintf(buffer, sizeof buffer, "{\"x\":%.2f,\"y\":%.2f,\"w\":%.2f,\"h\":%.2f,\"active\":%s}",
                std::min(a.x, b.x), h - std::max(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y),
                n->ActiveInHierarchy() ? "true" : "false");
  Scratch() = buffer;
  return Scratch().c_str();
}

// The page passed input or a resize: frame callbacks run again.
EMSCRIPTEN_KEEPALIVE void tessel_web_wake() { Wake(); }

// The browser's idle time: one piece of work put off from the frames; 1 while more is waiting.
EMSCRIPTEN_KEEPALIVE int tessel_web_idle() {
  try {
    auto& fonts = engine::text::FontLibrary::Default();
    auto& writer = game::RecordWriter::Instance();
    if (!writer.Idle()) {
      writer.WriteWaiting();
    } else if (game::TutorialUI::TextsWaiting()) {
      // Before its pictures: a picture still decoding shows a frame later, a text lays out in the
      // opening frame.
      game::TutorialUI::WarmPrefetchedTexts();
    } else if (game::TutorialUI::DecodeWaiting()) {
      game::TutorialUI::DecodeOnePrefetched();
    } else if (game::PopupSystem* popups = PopupsToWarm()) {
      popups->WarmTexts();
    } else if (fonts.NeedsSparePage()) {
      fonts.PrepareSparePage();
    } else if (FacesWaiting()) {
      const auto [bold, px] = Faces().faces[Faces().next++];
      fonts.WarmFace(bold, px);
    }
    return IdleWorkWaiting() ? 1 : 0;
  } catch (...) {
    base::Log::CurrentException("[Tessel] Idle work failed");
    return 0;
  }
}

// The page's timer while the game sleeps: one frame, which sleeps again or wakes the callbacks.
EMSCRIPTEN_KEEPALIVE void tessel_web_tick() {
  if (gSleeping) Frame();
}

EMSCRIPTEN_KEEPALIVE const char* tessel_web_scene() {
  Scratch() = engine::SceneManager::ActiveSceneName();
  return Scratch().c_str();
}

EMSCRIPTEN_KEEPALIVE const char* tessel_web_dump() {
  Scratch() = engine::ScriptRunner::DumpScenes();
  return Scratch().c_str();
}

}  // extern "C"
