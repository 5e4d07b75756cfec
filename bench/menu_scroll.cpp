// Frame cost of the main menu's level lists while they scroll: a topic of 400 levels (half of them
// solved, so tiles show pictures) and an evolution topic of 80 chains. Each frame moves the list by
// a finger's worth and runs the engine's frame; cells that leave are parked and refilled for the
// rows that come in. Reports allocations per frame, which must stay at zero once the list is warm.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>

#include "base/Locator.h"
#include "base/Log.h"
#include "core/Runner.h"
#include "data/DataSystem.h"
#include "records/UserInventoryData.h"
#include "engine/Application.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/ScrollRect.h"
#include "menus/LevelEvoSelectorUI.h"
#include "menus/LevelSelectorUI.h"
#include "menus/MainMenuController.h"
#include "menus/NestedChildScrollRect.h"
#include "puzzle/GameLevelConfigs.h"

namespace {
std::atomic<long long> gAllocations{0};
}

// The replacements below pair malloc with free; GCC cannot see that through inlining.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

game::PicturePtr Picture(int i) {
  auto p = std::make_shared<platform::Picture>();
  p->name = "pic" + std::to_string(i);
  p->width = 10 + 5 * (i % 3);
  p->height = 10 + 5 * (i % 2);
  p->pixels.assign(static_cast<std::size_t>(p->width * p->height), platform::Rgba{0.2f + 0.001f * i, 0.5f, 0.7f, 1});
  return p;
}

game::LevelConfigPtr Level(const std::string& id, const game::PicturePtr& pic) {
  auto l = std::make_shared<game::LevelConfig>();
  l->id = id;
  l->name = "Level";
  l->spr = pic;
  return l;
}

struct MenuScene {
  engine::HeadlessApp app{1080, 1920};
  std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("tessel_bench_menu_" + std::to_string(::getpid()));
  std::unique_ptr<game::DataSystem> data;
  game::GameLevelConfigs levels;
  game::MainMenuController* menu = nullptr;

  MenuScene() {
    base::Log::SetStderr(false);
    std::filesystem::remove_all(root);
    data = std::make_unique<game::DataSystem>(root);
    data->Load();
    base::Locator<game::DataSystem>::Set(data.get());
    // Every level its own picture, as in the game.
    std::vector<game::PicturePtr> pictures;
    for (int i = 0; i < 720; ++i) pictures.push_back(Picture(i));
    game::LevelPack pack;
    pack.id = "many";
    pack.name = "Many";
    auto& inventory = data->Get<game::UserInventoryData>();
    for (int i = 0; i < 400; ++i) {
      pack.levelConfigs.push_back(Level("lvl-" + std::to_string(i), pictures[static_cast<std::size_t>(i)]));
      if (i % 2 == 0) inventory.AddCompletedLevel("lvl-" + std::to_string(i));
    }
    levels.levelPacks.push_back(pack);
    game::LevelEvoPack evo;
    evo.id = "evo";
    evo.name = "Evo";
    for (int c = 0; c < 80; ++c) {
      game::LevelEvoConfig chain;
      chain.id = "evo-" + std::to_string(c);
      chain.name = "Chain";
      for (int i = 1; i <= 4; ++i) {
        chain.levelConfigs.push_back(
            Level(chain.id + "-" + std::to_string(i), pictures[static_cast<std::size_t>(400 + c * 4 + i - 1)]));
        if (c % 3 != 2) inventory.AddCompletedLevel(chain.id + "-" + std::to_string(i));
      }
      evo.levelConfigs.push_back(chain);
    }
    levels.levelEvoPacks.push_back(evo);
    levels.InitCaching();
    base::Locator<game::GameLevelConfigs>::Set(&levels);
    app.Start();
    core::Runner::InitRunner();
    engine::SceneManager::Register("BenchMenu", [this] { menu = game::MainMenuController::Build(); });
    engine::SceneManager::LoadImmediate("BenchMenu");
    app.Step(3);
  }
  ~MenuScene() {
    engine::SceneManager::UnloadAll();
    base::Locator<game::GameLevelConfigs>::Reset();
    base::Locator<game::DataSystem>::Reset();
    data.reset();
    std::filesystem::remove_all(root);
  }
};

// Scrolls the list one step per frame, top to bottom and back, like a finger flicking through it.
void Scroll(benchmark::State& state, MenuScene& scene, engine::ui::ScrollRect* scroll) {
  const int steps = 240;
  auto position = [steps](int i) {
    const int k = i % (2 * steps);
    return 1.0f - static_cast<float>(k < steps ? k : 2 * steps - k) / static_cast<float>(steps);
  };
  // Warm: every cell template, picture sprite and label once.
  for (int i = 0; i < 2 * steps; ++i) {
    scroll->SetVerticalNormalizedPosition(position(i));
    scene.app.Step();
  }
  int i = 0;
  long long allocs = 0, frames = 0;
  for (auto _ : state) {
    const long long before = gAllocations.load();
    scroll->SetVerticalNormalizedPosition(position(i++));
    scene.app.Step();
    allocs += gAllocations.load() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
}

void BM_MenuLevelListScroll(benchmark::State& state) {
  MenuScene scene;
  scene.menu->OnTopicSelected(scene.levels.levelPacks[0]);
  scene.app.Step(2);
  Scroll(state, scene, scene.menu->LevelSelectorNormal()->scrollRect);
}
BENCHMARK(BM_MenuLevelListScroll)->Unit(benchmark::kMillisecond);

void BM_MenuChainListScroll(benchmark::State& state) {
  MenuScene scene;
  scene.menu->OnEvoTopicSelected(scene.levels.levelEvoPacks[0]);
  scene.app.Step(2);
  Scroll(state, scene, scene.menu->LevelSelectorEvo()->scrollRect);
}
BENCHMARK(BM_MenuChainListScroll)->Unit(benchmark::kMillisecond);

}  // namespace
