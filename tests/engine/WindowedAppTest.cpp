// The windowed path (SDL window, renderer, event pump) on SDL's dummy video driver.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>

#include "base/Log.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Graphic.h"
#include "engine/Node.h"
#include "engine/Texture.h"
#include "engine/Tween.h"
#include "platform/Clock.h"
#include "platform/Input.h"

namespace {

// A 120 x 200 window on SDL's dummy video driver.
engine::AppConfig SmallWindow() {
  base::Log::SetStderr(false);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  engine::AppConfig config;
  config.headless = false;
  config.width = 120;
  config.height = 200;
  return config;
}

TEST(WindowedApp, DrawsCapturesAndQuitsOnWindowClose) {
  engine::Application app(SmallWindow());
  ASSERT_FALSE(app.GetWindow().Headless()) << "the dummy video driver should give a window";
  auto* canvas = engine::Node::Create("Canvas");
  canvas->AddComponent<engine::Canvas>();
  auto* box = engine::Node::Create("Box", canvas);
  box->Rect().Stretch();
  box->AddComponent<engine::SolidRect>(engine::Color(0, 0, 1));

  const auto path = std::filesystem::path(TESSEL_BINARY_DIR) / "engine_windowed_capture.png";
  std::filesystem::remove(path);
  app.Step();
  EXPECT_TRUE(app.SaveFrame(path.string()));
  EXPECT_FALSE(std::filesystem::exists(path));  // read back while the next frame is drawn
  app.Step();
  ASSERT_TRUE(std::filesystem::exists(path));
  engine::Texture::ClearCache();
  auto shot = engine::Texture::Load(path.string());
  ASSERT_NE(shot, nullptr);
  EXPECT_NEAR(shot->GetPixel(60, 100).b, 1, 0.01f);

  // Real SDL events reach Input: a key press, then the window closing ends Run().
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_z;
  SDL_PushEvent(&key);
  app.Step();
  EXPECT_TRUE(platform::Input::GetKeyDown('z'));
  int frames = 0;
  app.AddHook(engine::FramePhase::Update, [&] {
    if (++frames == 3) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
  });
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(frames, 4);
}

// A window with nothing moving sleeps, and one where only slow decoration turns draws it at a
// lower rate once input has been quiet for a while; a busy tween brings the full rate back. One
// Run() (a quit ends it for good), its phases timed by the real clock.
TEST(WindowedApp, AnIdleWindowSleepsAndDecorationAloneDrawsAtALowerRate) {
  engine::Application app(SmallWindow());
  auto* canvas = engine::Node::Create("Canvas");
  canvas->AddComponent<engine::Canvas>();
  auto* rays = engine::Node::Create("Rays", canvas);
  rays->Rect().sizeDelta = {50, 50};
  rays->AddComponent<engine::SolidRect>(engine::Color(0, 0, 1));
  app.RunFrames(3);

  // 0 - 0.6 s idle; then decoration turns: 1.6 s to settle, 0.6 s counted; then 0.4 s busy.
  int idle = 0, ambient = 0, busy = 0;
  bool sawAmbientOnly = false, busyAtFullRate = true;
  const double t0 = platform::Clock::MonotonicSeconds();
  int phase = 0;
  app.AddHook(engine::FramePhase::Update, [&] {
    const double t = platform::Clock::MonotonicSeconds() - t0;
    if (phase == 0 && t >= 0.6) {
      engine::Tweens::Rotate(rays, 360, 45).SetLoops(-1, engine::LoopType::Incremental).SetAmbient();
      phase = 1;
    } else if (phase == 1 && t >= 2.2) {
      phase = 2;
    } else if (phase == 2 && t >= 2.8) {
      engine::Tweens::Scale(rays, {2, 2}, 10);
      phase = 3;
    } else if (phase == 3 && t >= 3.2) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
      phase = 4;
    }
    if (phase == 0) ++idle;
    if (phase == 2) {
      ++ambient;
      sawAmbientOnly = sawAmbientOnly || app.AmbientOnly();
    }
    if (phase == 3) {
      ++busy;
      if (busy > 2 && app.AmbientOnly()) busyAtFullRate = false;
    }
  });
  EXPECT_EQ(app.Run(), 0);
  EXPECT_LE(idle, 6) << "about four wake-ups a second";
  EXPECT_TRUE(sawAmbientOnly);
  EXPECT_GE(ambient, 6);
  EXPECT_LE(ambient, 18) << "twenty frames a second, not sixty";
  EXPECT_TRUE(busyAtFullRate);
  EXPECT_GE(busy, 9);  // 0.4 s, loosely: sanitizer builds on small machines are slow
  EXPECT_EQ(engine::Tweens::BusyCount(), 1);
  engine::Tweens::KillAll();
}

}  // namespace
