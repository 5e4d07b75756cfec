// Counts heap allocations during frames of a built scene: the per-frame passes must allocate nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// The replaced operator new below is malloc-based; GCC cannot see that through the library's inlined
// allocators and warns about every free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "base/Log.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/EventSystem.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/RectMask.h"
#include "engine/Routine.h"
#include "engine/Tween.h"

namespace {
// Off except around the measured frames, so that building the scene and the test library's own
// work are not counted. Both are atomic because operator new can be called from any thread.
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
}  // namespace

// Replaces the allocator for the whole test program, not just for this file's tests.
void* operator new(std::size_t size) {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
  // malloc may return null for zero bytes, which would look like a failure, while operator new has
  // to return a real pointer; hence at least one byte.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Counts for itself instead of calling the single-object form, so an array is counted once.
void* operator new[](std::size_t size) {
  if (gCounting.load(std::memory_order_relaxed)) gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Memory from the malloc-based forms above has to go back through free, so every matching delete
// is replaced too; the sized ones have no use for the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Turns a little in every LateUpdate, so no measured frame is a still one. The empty pointer
// handler gives the scene a component that takes presses.
struct Spinner : engine::Component, engine::IPointerDownHandler {
  int frames = 0;
  void Update() override { ++frames; }
  void LateUpdate() override { Rect().localRotation += 1; }
  void OnPointerDown(engine::PointerEventData&) override {}
};

// Suspends twice per frame, so both kinds of wait are exercised. The count rises at the start and
// again after each end of frame. The counter must outlive the stepping, as only its address is
// held.
engine::Routine Ticker(int* n) {
  for (;;) {
    ++*n;
    co_await engine::NextFrame{};
    co_await engine::EndOfFrame{};
  }
}

TEST(FrameAllocation, BoardSizedSceneStepsWithoutAllocating) {
  base::Log::SetStderr(false);
  engine::HeadlessApp app(540, 960);
  auto* canvas = engine::Node::Create("Canvas");
  canvas->AddComponent<engine::Canvas>();
  auto* board = engine::Node::Create("Board", canvas);
  board->Rect().sizeDelta = {960, 960};
  board->AddComponent<engine::RectMask>();
  board->AddComponent<engine::CanvasGroup>()->alpha = 0.9f;
  std::vector<engine::Color> px(16, engine::Color(1, 1, 1));
  auto sprite = engine::Sprite::Create(engine::Texture::FromColors(4, 4, px.data(), "cell"));
  // 30 cells at a pitch of 32 fill the 960 board. Anchor and pivot are the top-left corner, so
  // rows go down with negative y: the last cell sits at (928, -928).
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      auto* cell = engine::Node::Create("Cell", board);
      cell->Rect().SetAnchors({0, 1}, {0, 1});
      cell->Rect().pivot = {0, 1};
      cell->Rect().anchoredPosition = {x * 32.0f, -y * 32.0f};
      cell->Rect().sizeDelta = {30, 30};
      cell->AddComponent<engine::Image>(sprite, engine::Color(0.2f, 0.4f, (x + y) % 2 ? 1.0f : 0.5f));
    }
  for (int i = 0; i < 62; ++i) {
    auto* line = engine::Node::Create("Line", board);
    const bool vertical = i < 31;
    // The first 31 lines are vertical, the rest horizontal. i % 31 runs from 0 to 30, so the last
    // of each kind lies at 30 * 32 / 960 = 1, the board's far edge.
    const float at = (i % 31) * 32.0f / 960.0f;
    line->Rect().SetAnchors(vertical ? engine::Vec2{at, 0} : engine::Vec2{0, at},
                            vertical ? engine::Vec2{at, 1} : engine::Vec2{1, at});
    // The anchors span the board along the line, so a zero there means full length; the 2 is the
    // thickness.
    line->Rect().sizeDelta = vertical ? engine::Vec2{2, 0} : engine::Vec2{0, 2};
    line->AddComponent<engine::SolidRect>(engine::Color(0, 0, 0, 0.5f))->raycastTarget = false;
  }
  auto* spinner = engine::Node::Create("Spinner", canvas);
  auto* spin = spinner->AddComponent<Spinner>();
  spinner->AddComponent<engine::SolidRect>();
  int ticks = 0;
  spin->StartRoutine(Ticker(&ticks));
  // Loops without end, so a tween is still playing in every measured frame.
  engine::Tweens::Scale(spinner, 1.5f, 0.5f).SetLoops(-1, engine::LoopType::Yoyo);
  int hooks = 0;
  app.AddHook(engine::FramePhase::Update, [&] { ++hooks; });
  app.AddHook(engine::FramePhase::EndOfFrame, [&] { ++hooks; });

  // Pressed before the warm-up, so the measured frames contain only moves of a held finger.
  app.TouchDown(0, {270, 480});
  app.Step(5);  // warm-up: lists, pools and textures reach their size
  engine::Vec2 finger{270, 480};

  gAllocations = 0;
  gCounting = true;
  for (int i = 0; i < 20; ++i) {
    finger.x += 3;
    app.TouchMove(0, finger);
    app.MouseMove(finger);
    app.Step();
  }
  // Switched off before the checks, because the test library may allocate.
  gCounting = false;
  EXPECT_EQ(gAllocations.load(), 0);
  // 5 warm-up frames and 20 measured ones; each of the two hooks ran in all 25, which makes 50.
  EXPECT_EQ(spin->frames, 25);
  EXPECT_EQ(ticks, 26);  // its first step ran when started
  EXPECT_EQ(hooks, 50);
  // 900 cells, 62 lines and the spinner make 963 graphics, so this shows that the zero was not
  // reached by drawing less.
  EXPECT_GT(app.LastDrawList().QuadCount(), 960u);
  EXPECT_TRUE(engine::EventSystem::IsPointerOverControl(0));
}

}  // namespace

namespace {
// Tweens of nodes and components are what buttons and popups start on every press: once the pool
// has its slots, starting, playing and killing them allocates nothing, and they still animate.
TEST(FrameAllocation, NodeAndComponentTweensAllocateNothing) {
  base::Log::SetStderr(false);
  engine::HeadlessApp app(200, 200);
  auto* canvas = engine::Node::Create("Canvas");
  canvas->AddComponent<engine::Canvas>();
  auto* node = engine::Node::Create("Button", canvas);
  auto* group = node->AddComponent<engine::CanvasGroup>();
  auto* image = node->AddComponent<engine::SolidRect>();
  auto start = [&] {
    engine::Tweens::Scale(node, {1.2f, 1.2f}, 0.1f);
    engine::Tweens::AnchorPos(node, {10, 20}, 0.1f);
    engine::Tweens::Fade(group, 0.0f, 0.1f);
    engine::Tweens::ColorTo(image, engine::Color(1, 0, 0), 0.1f);
  };
  start();
  app.Step(10);  // the pool grows to four slots
  engine::Tweens::KillNode(node, false);

  gAllocations = 0;
  gCounting = true;
  // The first set plays out; the second is cut short while running, so starting, playing and
  // killing are all inside the count.
  start();
  app.Step(10);
  start();
  const int killed = engine::Tweens::Kill(group, true);
  app.Step();
  gCounting = false;
  EXPECT_EQ(gAllocations.load(), 0);
  // Only the fade is aimed at the group; the other three belong to the node or the image.
  EXPECT_EQ(killed, 1);
  EXPECT_FLOAT_EQ(node->Rect().localScale.x, 1.2f);
  EXPECT_FLOAT_EQ(node->Rect().anchoredPosition.y, 20.0f);
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
  EXPECT_FLOAT_EQ(image->color.g, 0.0f);

  // A tween whose node is destroyed mid-way stops touching it.
  engine::Tweens::Scale(node, {2, 2}, 1.0f);
  app.Step();
  engine::Destroy(node);
  app.Step(70);
  // Zero covers the tweens left from the second set as well as the one whose node was destroyed.
  EXPECT_EQ(engine::Tweens::ActiveCount(), 0);
}
}  // namespace
