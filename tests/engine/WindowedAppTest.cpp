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
#include "platform/Input.h"

namespace {

TEST(WindowedApp, DrawsCapturesAndQuitsOnWindowClose) {
  base::Log::SetStderr(false);
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  engine::AppConfig config;
  config.headless = false;
  config.width = 120;
  config.height = 200;
  engine::Application app(config);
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

}  // namespace
