// What the player sees: every tutorial page of the shipped list, the tips list and the daily reward
// popup at a small and a large phone screen. Each text must fit its box without being cut; with
// TESSEL_SHOTS_DIR set the frames are also written there as PNGs to look at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "BuildInfo.h"
#include "records/RemoteConfigData.h"
#include "engine/Image.h"
#include "engine/ui/Text.h"
#include "popups/TutorialUI.h"
#include "TutorialFixture.h"

namespace game {
namespace {

class TutorialScreensTest : public testing::TutorialFixture, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  TutorialScreensTest() : TutorialFixture(GetParam().first, GetParam().second) {}
  void SetUp() override {
    TutorialFixture::SetUp();
    tutorials = TutorialConfigs::Load(std::filesystem::path(tessel::build::kAssetsDir) / TutorialConfigs::kAssetPath);
    ASSERT_FALSE(tutorials.configs.empty());
    // A game screen stand-in behind the overlays, so the cover's dimming shows.
    auto* back = engine::Node::Create("img_game", Screen());
    back->Rect().Stretch();
    back->AddComponent<engine::Image>()->color = engine::Color{0.93f, 0.95f, 0.98f, 1};
  }

  // Every active text under node fits its box.
  static void ExpectTextsFit(engine::Node* node, const std::string& where) {
    std::vector<engine::ui::Text*> texts;
    node->GetComponentsInChildren<engine::ui::Text>(texts, false);
    for (auto* text : texts) {
      if (text->GetText().empty()) continue;
      EXPECT_FALSE(text->Layout().truncated)
          << where << ": " << text->Node()->Path() << " \"" << text->GetText() << "\"";
    }
  }
  void Shot(const std::string& name) {
    app.Step();
    if (const char* dir = std::getenv("TESSEL_SHOTS_DIR")) {
      std::filesystem::create_directories(dir);
      app.SaveFrame((std::filesystem::path(dir) / (name + "_" + std::to_string(GetParam().first) + ".png")).string());
    }
  }
};

TEST_P(TutorialScreensTest, EveryTutorialPage) {
  for (const auto& config : tutorials.configs) {
    TutorialUI* ui = config->Show(Screen());
    app.StepSeconds(0.4);
    for (int page = 0; page < ui->PageCount(); ++page) {
      if (page > 0) {
        ui->Next();
        app.StepSeconds(0.4);
      }
      ASSERT_EQ(ui->CurrentPage(), page);
      engine::Node* pageNode = ui->Node()->Find("panel/pages/" + TutorialUI::PageClip(page));
      ASSERT_TRUE(pageNode->Find("img_art")->ActiveSelf()) << config->id << " page " << page << " has its picture";
      ExpectTextsFit(pageNode, config->id);
      Shot("tutorial_" + config->id + "_" + std::to_string(page));
    }
    ui->hideAnim = false;
    ui->Hide();
    app.Step();
  }
}

TEST_P(TutorialScreensTest, TipsListAndDailyReward) {
  system->Show<TipsSelectionPopup>();
  Settle();
  ExpectTextsFit(system->Top()->Node(), "tips");
  Shot("tips");
  system->PopTo(0);
  Settle();

  Inventory().dailyRewardDay = 1;
  system->Show<DailyRewardPopup>();
  Settle();
  ExpectTextsFit(system->Top()->Node(), "daily reward");
  Shot("daily_reward_3");
  system->PopTo(0);
  Settle();

  data->Get<RemoteConfigData>().ingameHint.dailyRewardHints = {1, 1, 2, 2, 3, 3, 5};
  Inventory().dailyRewardDay = 4;
  system->Show<DailyRewardPopup>();
  Settle();
  ExpectTextsFit(system->Top()->Node(), "daily reward, a week");
  Shot("daily_reward_7");
}

INSTANTIATE_TEST_SUITE_P(Screens, TutorialScreensTest,
                         ::testing::Values(std::make_pair(540, 960), std::make_pair(1080, 1920)), [](const auto& info) {
                           return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

}  // namespace
}  // namespace game
