// Frame costs of a played 30 x 30 game through the real scenes: drags that fill (and cost hearts),
// a pinch, idle time. Prints per-frame wall and CPU time (p50, p99, max), allocations per frame, the
// frames that saved, the first frame of the level, the peak RSS and, in a window, the CPU an idle
// screen uses.
//
//   build/dev/bench_frame_script                  headless, 1/60 s frames
//   xvfb-run -a build/dev/bench_frame_script --window [--idle-seconds 3]
//   xvfb-run -a build/dev/bench_frame_script --window --startup   start-up to the main menu only: the
//                                                  process's CPU and wall time until its first frame
//   build/dev/bench_frame_script --print-script   the played game's script only (the browser's
//                                                  benchmark, web/test/frames.js, plays the same one)
//
// Not part of the test run: figures depend on the machine. Finding slow frames:
//   BENCH_LIST_SLOW=MS   lists the script's frames that took more than MS ms of CPU, with when they ended
//                        (perf record -k CLOCK_MONOTONIC, then perf report --time START,END)
// Finding what allocates:
//   BENCH_LIST_SAVES=1   lists the saving frames with their allocation counts
//   BENCH_TRAP_FRAME=K   SIGTRAP at every allocation of script frame K (headless is deterministic)
//   BENCH_TRAP_COUNT=N   SIGTRAP at the N-th allocation within any one frame
// e.g. BENCH_TRAP_FRAME=268 gdb -ex 'handle SIGTRAP stop nopass' -ex run -ex bt build/dev/bench_frame_script
#include <SDL.h>
#include <csignal>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "base/Log.h"
#include "core/MemCache.h"
#include "data/RecordWriter.h"
#include "engine/Application.h"
#include "engine/Scene.h"
#include "engine/Routine.h"
#include "engine/Script.h"
#include "engine/Tween.h"
#include "base/Locator.h"
#include "platform/Clock.h"
#include "puzzle/GameLevelConfigs.h"
#include "puzzle/LevelRuntimeData.h"
#include "platform/Files.h"
#include "platform/Preferences.h"
#include "scenes/LaunchOptions.h"
#include "scenes/Scenes.h"
#include "services/GDPRJob.h"
#include "BuildInfo.h"

// The replaced operator new below is malloc-based; GCC cannot see that through the library's inlined
// allocators and warns about every free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
thread_local std::uint64_t tAllocations = 0;
thread_local bool tMainThread = false;  // traps fire on the frame loop's thread only
const long gTrapFrame = std::getenv("BENCH_TRAP_FRAME") ? std::atol(std::getenv("BENCH_TRAP_FRAME")) : -1;
const std::uint64_t gTrapCount =
    std::getenv("BENCH_TRAP_COUNT") ? std::strtoull(std::getenv("BENCH_TRAP_COUNT"), nullptr, 10) : 0;
long gFrameIndex = -1;          // the script frame running, -1 before the script
std::uint64_t gFrameStart = 0;  // tAllocations when it began
}  // namespace

void* operator new(std::size_t n) {
  ++tAllocations;
  if (tMainThread && gTrapFrame >= 0 && gFrameIndex == gTrapFrame) std::raise(SIGTRAP);
  if (tMainThread && gTrapCount && gFrameIndex >= 0 && tAllocations - gFrameStart == gTrapCount) std::raise(SIGTRAP);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct Frame {
  double wall, cpu;
  std::uint64_t allocations;
  bool saved, drawn;
  double at;     // seconds since the script started
  bool changed;  // drew different pixels: an empty frame costs next to nothing
};

// Takes a copy because it sorts, which leaves the caller's order alone. An empty list gives 0, so
// a run without saves still prints.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  // Rounds to the nearest index without interpolating: 200 values at 0.99 give 197.01 + 0.5, cut
  // to index 197. At 1.0 it is the last one, the maximum.
  const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5));
  return v[i];
}

// User plus system time of all threads in the process, so a difference between two calls can
// exceed the wall time.
double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// The recorded game, from the level's own solution: the first-level tutorial and daily reward
// closed, then every other row's runs filled by drags, one wrong fill (a heart), marks dragged over
// empty cells in mark mode, a pinch to zoom, idle stretches.
std::string Script(const game::LevelRuntimeData& level) {
  auto cell = [](int x, int y) { return "\"Cell_" + std::to_string(x) + "_" + std::to_string(y) + "\""; };
  auto drag = [&](int x0, int y0, int x1, int y1, double seconds) {
    return "{\"drag\": {\"from\": " + cell(x0, y0) + ", \"to\": " + cell(x1, y1) +
           ", \"seconds\": " + std::to_string(seconds) + "}}\n";
  };
  std::string s;
  s += R"({"wait": 1.0})"
       "\n"
       R"({"tapNode": "btn_close"})"
       "\n"
       R"({"wait": 0.8})"
       "\n";
  s += R"({"tapNode": "btn_claim"})"
       "\n"
       R"({"wait": 0.8})"
       "\n";
  const int w = level.size.x, h = level.size.y;
  // A drag over each run of row y's cells that are (filled) or are not (!filled) in the picture.
  auto dragRuns = [&](int y, bool filled) {
    for (int x = 0; x < w;) {
      if (level.IsColor(x, y) != filled) {
        ++x;
        continue;
      }
      int end = x;
      while (end + 1 < w && level.IsColor(end + 1, y) == filled) ++end;
      s += drag(x, y, end, y, 0.05 + 0.02 * (end - x));
      s += R"({"frames": 2})"
           "\n";
      x = end + 1;
    }
  };
  bool mistake = false;
  for (int y = 0; y < h; y += 2) {
    for (int x = 0; x < w && y > 0 && !mistake; ++x) {
      if (level.IsColor(x, y)) continue;
      s += drag(x, y, x, y, 0.05);  // the one wrong fill
      s += R"({"frames": 2})"
           "\n";
      mistake = true;
    }
    dragRuns(y, true);
    if (y == 10)
      s += R"({"wait": 1.0})"
           "\n";
  }
  // Marks: the empty runs of the odd rows near the middle.
  s += R"({"tapNode": "maingame_btn_mark"})"
       "\n"
       R"({"frames": 2})"
       "\n";
  for (int y = h / 2 - 3; y < h / 2 + 3 && y < h; y += 2) dragRuns(y, false);
  s += R"({"tapNode": "maingame_btn_fill"})"
       "\n"
       R"({"frames": 2})"
       "\n";
  s += R"({"pinch": {"from": [[400, 900], [700, 1000]], "to": [[250, 800], [850, 1100]], "seconds": 0.4}})"
       "\n";
  s += R"({"wait": 1.5})"
       "\n";
  s += R"({"frames": 30})"
       "\n";
  return s;
}

void Report(const char* title, const std::vector<Frame>& frames) {
  std::vector<double> wall, cpu, allocs, saveWall, saveAllocs;
  int over = 0, saved = 0, drawn = 0;
  for (const Frame& f : frames) {
    wall.push_back(f.wall * 1e3);
    cpu.push_back(f.cpu * 1e3);
    allocs.push_back(static_cast<double>(f.allocations));
    if (f.wall > 1.0 / 60.0) ++over;
    if (f.drawn) ++drawn;
    if (f.saved) {
      ++saved;
      saveWall.push_back(f.wall * 1e3);
      saveAllocs.push_back(static_cast<double>(f.allocations));
    }
  }
  std::printf("%s: %zu frames (%d drawn), %d over 16.7 ms\n", title, frames.size(), drawn, over);
  std::printf("  wall ms  p50 %.3f  p99 %.3f  max %.3f\n", Percentile(wall, 0.5), Percentile(wall, 0.99),
              Percentile(wall, 1.0));
  std::printf("  cpu ms   p50 %.3f  p99 %.3f  max %.3f  (p99/p50 %.2f)\n", Percentile(cpu, 0.5), Percentile(cpu, 0.99),
              Percentile(cpu, 1.0), Percentile(cpu, 0.99) / std::max(1e-9, Percentile(cpu, 0.5)));
  std::printf("  allocations per frame  p50 %.0f  p99 %.0f  max %.0f\n", Percentile(allocs, 0.5),
              Percentile(allocs, 0.99), Percentile(allocs, 1.0));
  std::vector<const Frame*> slow;
  for (const Frame& f : frames) slow.push_back(&f);
  const std::size_t n = std::min<std::size_t>(5, slow.size());
  std::partial_sort(slow.begin(), slow.begin() + n, slow.end(),
                    [](const Frame* a, const Frame* b) { return a->wall > b->wall; });
  std::printf("  slowest:");
  for (std::size_t i = 0; i < n; ++i)
    std::printf(" [at %.2f s: %.2f ms, cpu %.2f, %llu allocations%s]", slow[i]->at, slow[i]->wall * 1e3,
                slow[i]->cpu * 1e3, static_cast<unsigned long long>(slow[i]->allocations),
                slow[i]->saved ? ", saved" : "");
  std::printf("\n");
  if (std::getenv("BENCH_LIST_SAVES")) {
    std::printf("  saving frame indices:");
    for (std::size_t i = 0; i < frames.size(); ++i)
      if (frames[i].saved) std::printf(" %zu(%llu)", i, static_cast<unsigned long long>(frames[i].allocations));
    std::printf("\n");
  }
  std::printf("  saving frames %d: wall ms p50 %.3f max %.3f, allocations p50 %.0f max %.0f\n", saved,
              Percentile(saveWall, 0.5), Percentile(saveWall, 1.0), Percentile(saveAllocs, 0.5),
              Percentile(saveAllocs, 1.0));
}

}  // namespace

int main(int argc, char** argv) {
  tMainThread = true;
  const double wallAtMain = platform::Clock::MonotonicSeconds();
  bool window = false, startup = false, printScript = false;
  double idleSeconds = 3;
  std::string level = "panda";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--window")
      window = true;
    else if (a == "--startup")
      startup = true;
    else if (a == "--idle-seconds" && i + 1 < argc)
      idleSeconds = std::atof(argv[++i]);
    else if (a == "--level" && i + 1 < argc)
      level = argv[++i];
    else if (a == "--print-script")
      printScript = true;
    else {
      std::fprintf(
          stderr,
          "usage: bench_frame_script [--window] [--startup] [--idle-seconds S] [--level ID] [--print-script]\n");
      return 1;
    }
  }
  if (!window) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
  } else if (std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
    setenv("SDL_VIDEODRIVER", "x11", 1);
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  base::Log::SetStderr(false);
  const auto root = std::filesystem::temp_directory_path() / ("tessel-bench-" + std::to_string(::getpid()));
  platform::Files::SetDataRoot(root / "data");
  std::filesystem::create_directories(root);

  game::LaunchOptions& o = game::LaunchOptions::Current();
  o.assetsDir = tessel::build::kAssetsDir;
  o.headless = !window;
  if (startup) {
    // As the game starts: the loading scene, then the menu once the catalogue is read. The CPU time
    // is the process's from its start (loading the libraries included) to the menu's first frame.
    o.sceneName = "StartScene";
    {
      // A returning player's start: the consent was given on an earlier run.
      auto prefs = platform::FilePreferences::InDataRoot();
      prefs->SetInt(game::GDPRJob::kConsentKey, 1);
      prefs->Flush();
    }
    game::RegisterProcessServices(o);
    engine::AppConfig config;
    config.headless = !window;
    engine::Application app(config);
    game::RegisterScenes();
    app.Start("StartScene");
    // The game's own loop, paced as it paces itself, ended after the menu's first frame.
    int frames = 0;
    bool menu = false;
    engine::SceneManager::AddSceneLoadedListener([&](const std::string& name) { menu = menu || name == "MainMenu"; });
    app.SetFrameObserver([&](const engine::FrameTiming&) {
      ++frames;
      if (!menu && platform::Clock::MonotonicSeconds() - wallAtMain < 30) return;
      SDL_Event e{};
      e.type = SDL_QUIT;
      SDL_PushEvent(&e);
      menu = false;  // one quit is enough
    });
    if (window) {
      app.Run();
    } else {
      while (engine::SceneManager::ActiveSceneName() != "MainMenu" && frames < 100000) app.Step();
      app.Step();
    }
    const double cpu = ProcessCpuSeconds(), wall = platform::Clock::MonotonicSeconds() - wallAtMain;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("mode: %s\nstart-up to the main menu: cpu %.3f s, wall from main %.3f s, %d frames; peak RSS %.1f MB\n",
                window ? "window" : "headless", cpu, wall, frames, usage.ru_maxrss / 1024.0);
    game::RecordWriter::Instance().Flush();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return engine::SceneManager::ActiveSceneName() == "MainMenu" ? 0 : 1;
  }
  o.levelId = level;
  o.sceneName = "MainGame";
  core::MemCache::Set(core::MemCache::kSelectLevelId, level);
  game::RegisterProcessServices(o);

  engine::AppConfig config;
  config.headless = !window;
  engine::Application app(config);
  game::RegisterScenes();

  std::vector<Frame> frames;
  frames.reserve(20000);
  double script0 = 0;
  std::uint64_t allocBefore = tAllocations, savesBefore = game::RecordWriter::Instance().SavesQueued();
  app.SetFrameObserver([&](const engine::FrameTiming& t) {
    const std::uint64_t saves = game::RecordWriter::Instance().SavesQueued();
    frames.push_back({t.wallSeconds, t.cpuSeconds, tAllocations - allocBefore, saves != savesBefore, t.drawn,
                      platform::Clock::MonotonicSeconds() - script0, t.changed});
    allocBefore = tAllocations;
    gFrameIndex = script0 > 0 ? static_cast<long>(frames.size()) : -1;
    gFrameStart = tAllocations;
    savesBefore = saves;
  });

  // Opening the level: the scene load and its first frame.
  const double open0 = platform::Clock::MonotonicSeconds();
  app.Start("MainGame");
  app.Step();
  const double openMs = (platform::Clock::MonotonicSeconds() - open0) * 1e3;
  frames.clear();
  script0 = platform::Clock::MonotonicSeconds();
  timespec monotonic0{};  // for `perf record -k CLOCK_MONOTONIC` and `perf report --time` of a slow frame
  clock_gettime(CLOCK_MONOTONIC, &monotonic0);
  gFrameIndex = 0;
  gFrameStart = tAllocations;

  const auto levelConfig = base::Locator<game::GameLevelConfigs>::Instance()->GetLevelConfig(level);
  if (!levelConfig) {
    std::fprintf(stderr, "bench_frame_script: no level with id \"%s\"\n", level.c_str());
    return 1;
  }
  if (printScript) {
    std::fputs(Script(game::LevelRuntimeData(levelConfig)).c_str(), stdout);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return 0;
  }
  // Parsed before the first frame: its allocations are the bench's, not the first frame's.
  std::vector<engine::ScriptStep> steps;
  engine::ScriptError parseError;
  if (!engine::ParseScript(Script(game::LevelRuntimeData(levelConfig)), steps, parseError)) {
    std::fprintf(stderr, "bench_frame_script: script line %d: %s\n", parseError.line, parseError.message.c_str());
    return 1;
  }
  engine::ScriptRunner runner(app, std::move(steps));
  allocBefore = tAllocations;
  gFrameStart = tAllocations;
  const int code = runner.Run(100000);
  const std::string message = runner.Message();
  script0 = 0;  // traps watch the script's frames only
  gFrameIndex = -1;
  std::printf("mode: %s, level %s, script exit %d %s\n", window ? "window" : "headless", level.c_str(), code,
              message.c_str());
  std::printf("opening the level, first frame included: %.2f ms\n", openMs);
  Report("script", frames);
  if (window) {
    // A window skips unchanged frames; the drawn ones are what a player waits for.
    std::vector<Frame> drawn;
    for (const Frame& f : frames)
      if (f.drawn) drawn.push_back(f);
    Report("script, drawn frames", drawn);
  }
  {
    // Most frames change nothing, so the whole script's median is an empty frame; the evenness a
    // player sees is that of the frames that show something new.
    std::vector<Frame> changed;
    for (const Frame& f : frames)
      if (f.changed) changed.push_back(f);
    Report("script, frames that changed pixels", changed);
  }
  if (const char* list = std::getenv("BENCH_LIST_SLOW")) {
    const double ms = std::atof(list);
    std::printf("  script start at CLOCK_MONOTONIC %.6f s; frame ends at `at` seconds after it\n",
                static_cast<double>(monotonic0.tv_sec) + monotonic0.tv_nsec * 1e-9);
    std::printf("  frames over %.2f ms (index: cpu ms, allocations, at):", ms);
    for (std::size_t i = 0; i < frames.size(); ++i)
      if (frames[i].cpu * 1e3 > ms)
        std::printf(" %zu: %.2f, %llu, %.4f", i, frames[i].cpu * 1e3,
                    static_cast<unsigned long long>(frames[i].allocations), frames[i].at);
    std::printf("\n");
  }

  {
    // Opening the level again with everything loaded, as from the menu: the scene build and its
    // first frame (the saved game resumes).
    game::RecordWriter::Instance().Flush();
    // BENCH_REOPENS=N opens it N times before (for a profiler).
    for (int i = std::getenv("BENCH_REOPENS") ? std::atoi(std::getenv("BENCH_REOPENS")) : 0; i > 0; --i) {
      engine::SceneManager::LoadImmediate("MainGame");
      app.Step();
    }
    auto open = [&](const char* what, const std::string& id) {
      core::MemCache::Set(core::MemCache::kSelectLevelId, id, core::MemCache::kInfinity);
      const std::uint64_t a0 = tAllocations;
      const double t0 = platform::Clock::MonotonicSeconds();
      engine::SceneManager::LoadImmediate("MainGame");
      const double t1 = platform::Clock::MonotonicSeconds();
      const std::uint64_t a1 = tAllocations;
      app.Step();
      const double t2 = platform::Clock::MonotonicSeconds();
      std::printf("%s %s: %.2f ms (scene build %.2f, first frame %.2f), %llu allocations (%llu + %llu)\n", what,
                  id.c_str(), (t2 - t0) * 1e3, (t1 - t0) * 1e3, (t2 - t1) * 1e3,
                  static_cast<unsigned long long>(tAllocations - a0), static_cast<unsigned long long>(a1 - a0),
                  static_cast<unsigned long long>(tAllocations - a1));
      app.RunFrames(5);
    };
    open("opening the level again", level);
    open("opening another 30 x 30 level", level == "picnic" ? "panda" : "picnic");
    open("and the first level again", level);
    app.RunFrames(30);
    if (const char* shot = std::getenv("BENCH_SHOT")) {
      app.SaveFrame(shot);
      app.Step();
    }
  }

  {
    // The level's next tutorial shows on opening; the idle screen is the board without it.
    const auto closePath = root / "close.jsonl";
    std::ofstream(closePath) << R"({"wait": 1.0})"
                                "\n"
                                R"({"tapNode": "btn_close"})"
                                "\n"
                                R"({"wait": 1.0})"
                                "\n";
    engine::ScriptRunner::RunFile(app, closePath.string(), 100000);
  }

  if (window) {
    // A static screen: the loop as the game runs it, ended by a timer.
    frames.clear();
    SDL_InitSubSystem(SDL_INIT_TIMER);
    SDL_AddTimer(
        static_cast<Uint32>(idleSeconds * 1000),
        [](Uint32, void*) -> Uint32 {
          SDL_Event e{};
          e.type = SDL_QUIT;
          SDL_PushEvent(&e);
          return 0;
        },
        nullptr);
    const double cpu0 = ProcessCpuSeconds(), wall0 = platform::Clock::MonotonicSeconds();
    app.Run();
    const double cpu = ProcessCpuSeconds() - cpu0, wall = platform::Clock::MonotonicSeconds() - wall0;
    std::printf(
        "idle screen: %.1f %% of one core over %.1f s (%zu frames, %ld drawn; %d tweens, %zu routines running)\n",
        100.0 * cpu / wall, wall, frames.size(),
        static_cast<long>(std::count_if(frames.begin(), frames.end(), [](const Frame& f) { return f.drawn; })),
        engine::Tweens::ActiveCount(), engine::RoutineScheduler::RunningCount());
  }
  game::RecordWriter::Instance().Flush();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak RSS: %.1f MB\n", usage.ru_maxrss / 1024.0);
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return 0;
}
