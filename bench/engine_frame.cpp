// Frame cost of a scene shaped like a 30 x 30 board at 1080 x 1920: 900 cell images, grid lines, and
// 60 clue labels of up to 15 numbers each (row clues side by side, column clues stacked). Reports
// the update + layout passes and the draw pass per frame, and counts heap allocations per frame once
// the scene is built (the "allocs/frame" counter must read 0).
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "base/Log.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Lifecycle.h"
#include "engine/Node.h"
#include "engine/Routine.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"

// ---- counting allocator ---------------------------------------------------------------------------
// GCC cannot see that these new and delete pair up through malloc and free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long long> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using engine::Color;
using engine::Node;
using engine::Vec2;

// Exposes the draw pass of the frame loop.
class BenchApp : public engine::HeadlessApp {
 public:
  BenchApp() : HeadlessApp(1080, 1920) {}
  using Application::Draw;
};

constexpr int kSize = 30;
constexpr float kBoard = 900, kCell = kBoard / kSize;
constexpr float kClueStrip = 170;

Node* At(const char* name, Node* parent, float x, float y, float w, float h) {
  Node* n = Node::Create(name, parent);
  auto& rt = n->Rect();
  rt.anchorMin = rt.anchorMax = {0, 0};
  rt.pivot = {0, 0};
  rt.anchoredPosition = {x, y};
  rt.sizeDelta = {w, h};
  return n;
}

std::string Clue(int line, bool vertical) {
  // Up to 15 runs, lengths varying by line.
  const int runs = 1 + (line * 7) % 15;
  std::string s;
  for (int i = 0; i < runs; ++i) {
    if (i) s += vertical ? "\n" : " ";
    s += std::to_string(1 + (line + i) % 9);
  }
  return s;
}

void BuildBoard() {
  Node* canvas = Node::Create("BoardCanvas");
  canvas->AddComponent<engine::Canvas>();
  Node* bg = Node::Create("Background", canvas);
  bg->Rect().Stretch();
  bg->AddComponent<engine::SolidRect>(Color(0.95f, 0.95f, 0.93f, 1));

  const float x0 = 1080 - kBoard - 10, y0 = 300;
  Node* board = At("Board", canvas, x0, y0, kBoard, kBoard);
  auto cellTex = engine::Texture::FromRgba(1, 1, std::array<std::uint8_t, 4>{255, 255, 255, 255}.data(), "cell");
  auto cellSprite = engine::Sprite::Create(cellTex, {}, "cell");
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      Node* cell = At("Cell", board, x * kCell, (kSize - 1 - y) * kCell, kCell, kCell);
      cell->SetName("Cell_" + std::to_string(x) + "_" + std::to_string(y));
      const bool filled = (x * 3 + y * 5) % 7 < 3;
      cell->AddComponent<engine::Image>(cellSprite, filled ? Color(0.2f, 0.25f, 0.35f, 1) : Color(1, 1, 1, 1));
    }
  }
  // Grid lines, thicker every five cells.
  for (int i = 0; i <= kSize; ++i) {
    const float t = i % 5 == 0 ? 3.0f : 1.0f;
    At("LineV", board, i * kCell - t / 2, 0, t, kBoard)->AddComponent<engine::SolidRect>(Color(0.4f, 0.4f, 0.45f, 1));
    At("LineH", board, 0, i * kCell - t / 2, kBoard, t)->AddComponent<engine::SolidRect>(Color(0.4f, 0.4f, 0.45f, 1));
  }
  // Row clues left of the board, column clues above it, each in a layout group as the game has them.
  Node* rows = At("RowHints", canvas, x0 - kClueStrip, y0, kClueStrip, kBoard);
  auto* rowGroup = rows->AddComponent<engine::ui::VerticalLayoutGroup>();
  rowGroup->childControlWidth = rowGroup->childControlHeight = true;
  Node* cols = At("ColumnHints", canvas, x0, y0 + kBoard, kBoard, kClueStrip * 2);
  auto* colGroup = cols->AddComponent<engine::ui::HorizontalLayoutGroup>();
  colGroup->childControlWidth = colGroup->childControlHeight = true;
  for (int i = 0; i < kSize; ++i) {
    Node* r = Node::Create("RowHint_" + std::to_string(i), rows);
    auto* rt = r->AddComponent<engine::ui::Text>(Clue(i, false), 14, Color(0.1f, 0.1f, 0.15f, 1));
    rt->alignment = engine::ui::TextAnchor::MiddleRight;
    rt->bestFit = true;
    rt->minSize = 6;
    rt->maxSize = 20;
    Node* c = Node::Create("ColumnHint_" + std::to_string(i), cols);
    auto* ct = c->AddComponent<engine::ui::Text>(Clue(i, true), 14, Color(0.1f, 0.1f, 0.15f, 1));
    ct->alignment = engine::ui::TextAnchor::LowerCenter;
    ct->lineSpacing = 0.9f;
  }
}

struct Scene {
  BenchApp app;
  Scene() {
    base::Log::SetStderr(false);
    BuildBoard();
    app.Step(5);  // starts, layout settled, glyphs rastered, draw list grown
    // TESSEL_BENCH_SHOT=board.png writes the scene, to look at what is measured.
    if (const char* shot = std::getenv("TESSEL_BENCH_SHOT")) app.SaveFrame(shot);
  }
};

void UpdateAndLayout() {
  engine::Time::BeginFrame(1.0 / 60);
  engine::detail::RunPendingStarts();
  engine::detail::RunUpdates();
  engine::RoutineScheduler::StepUpdate();
  engine::Tweens::Update(engine::Time::DeltaTime(), engine::Time::UnscaledDeltaTime());
  engine::detail::FlushDestroyed();
  engine::detail::RunLateUpdates();
  engine::detail::FlushDestroyed();
}

void BM_BoardUpdateAndLayout(benchmark::State& state) {
  Scene scene;
  UpdateAndLayout();
  const long long before = gAllocations.load();
  for (auto _ : state) UpdateAndLayout();
  state.counters["allocs/frame"] =
      static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BoardUpdateAndLayout)->Unit(benchmark::kMicrosecond);

void BM_BoardDraw(benchmark::State& state) {
  Scene scene;
  scene.app.Draw();
  const long long before = gAllocations.load();
  for (auto _ : state) scene.app.Draw();
  state.counters["allocs/frame"] =
      static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
  state.counters["quads"] = static_cast<double>(scene.app.LastDrawList().QuadCount());
}
BENCHMARK(BM_BoardDraw)->Unit(benchmark::kMicrosecond);

// The software rasteriser's fixed cost: clearing and presenting an empty 1080 x 1920 frame.
void BM_EmptyDraw(benchmark::State& state) {
  base::Log::SetStderr(false);
  BenchApp app;
  app.Step(2);
  for (auto _ : state) app.Draw();
}
BENCHMARK(BM_EmptyDraw)->Unit(benchmark::kMicrosecond);

void BM_BoardWholeFrame(benchmark::State& state) {
  Scene scene;
  scene.app.Step();
  const long long before = gAllocations.load();
  for (auto _ : state) scene.app.Step();
  state.counters["allocs/frame"] =
      static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_BoardWholeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
