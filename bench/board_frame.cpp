// Frame cost of a 30 × 30 board with its clues while a finger drags a selection across it: each
// frame moves the touch one cell, maps it to a cell, shows the selection and the count bubble (what
// the game screen does on a drag move), then runs the engine's frame (update, late update, draw).
// Reports allocations per frame, which must stay at zero once the board is warm.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "board/BoardUI.h"
#include "board/TouchDispatcher.h"
#include "board/VisualConfigs.h"
#include "board/VisualHelper.h"
#include "BuildInfo.h"
#include "base/Log.h"
#include "data/UserSettingData.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Graphic.h"
#include "engine/Node.h"
#include "platform/Pictures.h"
#include "puzzle/GameUtils.h"
#include "puzzle/LevelRuntimeData.h"
#include "puzzle/UserGameData.h"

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

// A 30 × 30 picture with busy clues: a checker of 3-cell blocks, so lines have several runs.
platform::Picture BusyPicture() {
  platform::Picture p;
  p.width = p.height = 30;
  p.pixels.resize(900);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x)
      if (((x / 3) + (y / 3)) % 2 == 0 || (x * 7 + y * 3) % 11 == 0) p.pixels[x + 30 * y] = {0.3f, 0.5f, 0.8f, 1};
  return p;
}

// The game screen's handling of a drag move, without the rules.
struct DragScene {
  engine::HeadlessApp app{1080, 1920};
  game::VisualConfigs configs =
      game::VisualConfigs::Load(std::string(tessel::build::kAssetsDir) + "/config/visual_configs.json");
  game::VisualHelper helper{configs, game::ScreenMetrics::Full(1080, 1920)};
  game::LevelRuntimeData level{BusyPicture()};
  game::UserGameData game;
  game::UserSettingData settings;
  game::BoardUI* board = nullptr;
  std::string count;
  game::Vector2Int start{0, 12};

  DragScene() {
    base::Log::SetStderr(false);
    helper.InitBoardSizes(level.size);
    game.cellStates.assign(30, std::vector<game::CellState>(30, game::CellState::Unfilled));
    // A board in play: a third filled, some marks.
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x) {
        if (level.IsColor(x, y) && (x + y) % 3 == 0)
          game.cellStates[y][x] = game::CellState::Filled;
        else if (!level.IsColor(x, y) && (x * y) % 5 == 1)
          game.cellStates[y][x] = game::CellState::UserMarked;
      }
    auto* root = engine::Node::Create("Canvas");
    root->AddComponent<engine::Canvas>();
    root->AddComponent<engine::SolidRect>(engine::Color{0.97f, 0.97f, 0.98f, 1})->raycastTarget = false;
    game::BoardUI::Services s;
    s.visualHelper = &helper;
    s.visualConfigs = &configs;
    s.settings = &settings;
    board = game::BoardUI::Create(root, s);
    board->Setup(level, game);
    count.reserve(8);
    app.Step(3);
  }

  // One drag move to column x of the start row.
  void Move(int x) {
    const float a = helper.CellSize;
    const engine::Vec2 touch{helper.BoardStartPos.x + a * (x + 0.5f),
                             helper.CanvasSize.y + helper.BoardStartPos.y - a * (start.y + 0.5f)};
    const game::Vector2Int end = helper.GetCellIndex(touch, board->GetScalableRect());
    if (!helper.IsInsideBoard(touch)) return;
    board->ShowFillSelection(start, end, true);
    const int n = game::GameUtils::NumCell(start, end);
    count.clear();
    if (n >= 10) count.push_back(static_cast<char>('0' + n / 10));
    count.push_back(static_cast<char>('0' + n % 10));
    board->ShowSelectingIndicator(count, touch, true);
  }
};

void BM_BoardDragFrame(benchmark::State& state) {
  DragScene scene;
  // Warm every count text and selection width once.
  for (int x = 0; x < 30; ++x) {
    scene.Move(x);
    scene.app.Step();
  }
  int x = 0;
  long long allocs = 0, frames = 0;
  for (auto _ : state) {
    const long long before = gAllocations.load();
    scene.Move(x);
    scene.app.Step();
    allocs += gAllocations.load() - before;
    ++frames;
    if (state.range(0) == 0) x = (x + 1) % 30;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
}
// Arg 0: the finger crosses a cell every frame; 1: it rests on one cell.
BENCHMARK(BM_BoardDragFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The board's own share of a drag frame, without the engine's update and draw.
void BM_BoardDragMoveOnly(benchmark::State& state) {
  DragScene scene;
  for (int x = 0; x < 30; ++x) scene.Move(x);
  int x = 0;
  long long allocs = 0, frames = 0;
  for (auto _ : state) {
    const long long before = gAllocations.load();
    scene.Move(x);
    allocs += gAllocations.load() - before;
    ++frames;
    x = (x + 1) % 30;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
}
BENCHMARK(BM_BoardDragMoveOnly)->Unit(benchmark::kMicrosecond);

// Refresh after a fill along a row: cells and their row and column clues.
void BM_BoardFillRefresh(benchmark::State& state) {
  DragScene scene;
  std::vector<game::Vector2Int> cells;
  for (int x = 0; x < 30; ++x) cells.push_back({x, 12});
  long long allocs = 0, n = 0;
  for (auto _ : state) {
    const long long before = gAllocations.load();
    scene.board->UpdateCellUI(cells, true, false);
    allocs += gAllocations.load() - before;
    ++n;
  }
  state.counters["allocs_per_refresh"] = static_cast<double>(allocs) / static_cast<double>(n);
}
BENCHMARK(BM_BoardFillRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {
// The engine's frame of the same board with no input: what the board costs when nothing moves.
void BM_BoardIdleFrame(benchmark::State& state) {
  DragScene scene;
  scene.Move(5);
  scene.app.Step(3);
  long long allocs = 0, frames = 0;
  for (auto _ : state) {
    const long long before = gAllocations.load();
    scene.app.Step();
    allocs += gAllocations.load() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
}
BENCHMARK(BM_BoardIdleFrame)->Unit(benchmark::kMillisecond);
}  // namespace

namespace {
// A two-finger pinch and pan on the 30 × 30 board: scale, pan bounds, clue strips and line numbers
// follow every frame.
void BM_BoardPinchFrame(benchmark::State& state) {
  DragScene scene;
  const auto& h = scene.helper;
  const engine::Vec2 c{h.BoardStartPos.x + h.BoardSize.x / 2, h.CanvasSize.y + h.BoardStartPos.y - h.BoardSize.y / 2};
  game::MultiTouchEvent e;
  e.pos1 = c - engine::Vec2{250, 0};
  e.pos2 = c + engine::Vec2{250, 0};
  e.baseDelta = e.pos2 - e.pos1;
  scene.board->OnZoomBegan(e);
  int i = 0;
  // Spread to ×2.5 and back while drifting, so scale and pan change every frame.
  auto pinch = [&] {
    const float t = static_cast<float>(i % 120) / 60.0f;
    const float spread = 1.0f + 1.5f * (t < 1 ? t : 2 - t);
    const engine::Vec2 drift{40.0f * (t - 1), 30.0f * (1 - t)};
    e.pos1 = c - engine::Vec2{250 * spread, 0} + drift;
    e.pos2 = c + engine::Vec2{250 * spread, 0} + drift;
    e.delta = e.pos2 - e.pos1;
    scene.board->OnZoomMoved(e);
    scene.app.Step();
    ++i;
  };
  // One whole cycle first: line numbers are laid out the first time they show.
  for (int k = 0; k < 120; ++k) pinch();
  long long allocs = 0, frames = 0;
  for (auto _ : state) {
    const long long before = gAllocations.load();
    pinch();
    allocs += gAllocations.load() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
}
BENCHMARK(BM_BoardPinchFrame)->Unit(benchmark::kMillisecond);
}  // namespace
