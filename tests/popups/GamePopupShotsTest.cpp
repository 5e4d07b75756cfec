// Every game popup on screen at a phone's small and full resolution: writes
// <build>/popup_shots/<popup>_<w>x<h>.png for a look, and checks that each panel fits the screen and
// every visible control lies inside its panel.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "GamePopupFixture.h"
#include "data/UserSettingData.h"

namespace game {
namespace {

using testing::GamePopupFixture;

// One screen in whole pixels. Each value becomes one run of the test and also forms part of the
// picture's file name and of the test's name.
struct ScreenSize {
  int width, height;
};

class GamePopupShotsTest : public ::testing::TestWithParam<ScreenSize> {};

bool Inside(const engine::Rect& inner, const engine::Rect& outer) {
  constexpr float kSlack = 1;
  return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
         inner.x + inner.width <= outer.x + outer.width + kSlack &&
         inner.y + inner.height <= outer.y + outer.height + kSlack;
}

// Works in world rectangles, so controls at different depths of the tree compare directly with the
// panel. A missing panel ends this helper but not the calling test, which goes on to save the
// picture.
void CheckFits(engine::Node* popup, const ScreenSize& screen) {
  engine::Node* panel = popup->Find("panel");
  ASSERT_NE(panel, nullptr);
  const engine::Rect panelRect = panel->Rect().WorldRect();
  EXPECT_TRUE(Inside(panelRect, {0, 0, float(screen.width), float(screen.height)})) << popup->Name();
  // The lambda calls itself for nested nodes, so it needs a named std::function. Capturing by
  // reference is fine because the walk ends before this function returns.
  std::function<void(engine::Node*)> walk = [&](engine::Node* node) {
    for (std::size_t i = 0; i < node->ChildCount(); ++i) {
      engine::Node* child = node->Child(i);
      // Skipping here also skips the node's children, since a child of an inactive node is not on
      // screen.
      if (!child->ActiveSelf()) continue;
      if (child->GetComponent<engine::ui::Button>() || child->GetComponent<engine::ui::Text>()) {
        EXPECT_TRUE(Inside(child->Rect().WorldRect(), panelRect)) << popup->Name() << " / " << child->Name();
      }
      walk(child);
    }
  };
  walk(panel);
}

TEST_P(GamePopupShotsTest, EveryPopupFitsItsPanelAndTheScreen) {
  const ScreenSize size = GetParam();
  GamePopupFixture f(size.width, size.height);
  const std::filesystem::path dir = std::filesystem::path(TESSEL_BINARY_DIR) / "popup_shots";
  std::filesystem::create_directories(dir);
  f.StartAds();

  auto level = std::make_shared<LevelConfig>();
  level->id = "animals_7";
  level->name = "Animals/Cat";
  level->factTitle = "Did you know?";
  level->factDesc = "A cat spends around two thirds of its life asleep, often in the sunniest spot it can find.";
  auto picture = std::make_shared<platform::Picture>();
  picture->width = 10;
  picture->height = 10;
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) {
      // A disc centred between cells 4 and 5. Cell (1, 2) gives 12.25 + 6.25 = 18.5 and is filled;
      // cell (0, 4) gives 20.25 + 0.25 = 20.5 and stays clear.
      const bool on = (x - 4.5f) * (x - 4.5f) + (y - 4.5f) * (y - 4.5f) < 20;
      picture->pixels.push_back(on ? platform::Rgba{0.95f, 0.55f + y * 0.03f, 0.15f, 1} : platform::Rgba{});
    }
  }
  level->spr = picture;

  struct Shot {
    const char* name;
    std::function<void()> show;
  };
  // Show hands back the request, and its data is filled in before the next frame puts the popup on
  // the stack.
  const Shot shots[] = {
      {"GameOverPopup", [&] { f.system->Show<GameOverPopup>().data = GameOverPopup::Data{.heart = 3}; }},
      {"PauseGamePopup", [&] { f.system->Show<PauseGamePopup>().data = PauseGamePopup::Data{}; }},
      {"WatchAdsHintPopup", [&] { f.system->Show<WatchAdsHintPopup>(); }},
      {"InGameSettingPopup", [&] { f.system->Show<InGameSettingPopup>(); }},
      {"InGameSettingPopup_paper",
       [&] {
         // All shots share one fixture, so paper mode stays on for the popups after this one.
         f.data->Get<UserSettingData>().paperMode = true;
         f.system->Show<InGameSettingPopup>();
       }},
      {"PaperModeConfirmPopup", [&] { f.system->Show<PaperModeConfirmPopup>(); }},
      {"NormalModeConfirmPopup", [&] { f.system->Show<NormalModeConfirmPopup>(); }},
      {"ChangeHighLightColorPopup", [&] { f.system->Show<ChangeHighLightColorPopup>(); }},
      {"LevelDetailPopup",
       [&] {
         f.system->Show<LevelDetailPopup>().data = LevelDetailPopup::Data{level, nullptr};
       }},
  };
  for (const Shot& shot : shots) {
    SCOPED_TRACE(shot.name);
    shot.show();
    f.Settle();
    f.app->Step();
    ASSERT_NE(f.Top(), nullptr);
    CheckFits(f.Top()->Node(), size);
    const auto file =
        dir / (std::string(shot.name) + "_" + std::to_string(size.width) + "x" + std::to_string(size.height) + ".png");
    EXPECT_TRUE(f.app->SaveFrame(file.string()));
    const engine::Pixel corner = f.app->ReadPixel(2, 2);
    EXPECT_LT(corner.r, 120) << "the screen around the panel is dimmed";
    // Empties the stack and lets the closing animation end, so the next popup is photographed
    // alone.
    f.system->PopTo(0);
    f.Settle();
  }
}

INSTANTIATE_TEST_SUITE_P(Phones, GamePopupShotsTest, ::testing::Values(ScreenSize{540, 960}, ScreenSize{1080, 1920}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace game
