#include "scenes/MainMenuScene.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "BuildInfo.h"
#include "base/Locator.h"
#include "base/Log.h"
#include "core/MemCache.h"
#include "core/Runner.h"
#include "data/DataSystem.h"
#include "records/UserInventoryData.h"
#include "engine/Application.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "menus/MainMenuController.h"
#include "menus/SettingPopup.h"
#include "platform/Assets.h"
#include "platform/Files.h"
#include "popups/ConfirmPopup.h"
#include "popups/PopupSystem.h"
#include "scenes/FakeBootstrap.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// The menu scene opened directly, as `tessel --scene MainMenu` does: it boots itself.
class MainMenuSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    // The test's name is part of the path in addition to the process id, so two tests of one run
    // do not share saved data.
    dir = fs::temp_directory_path() / ("tessel_menu_scene_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    platform::Files::SetDataRoot(dir);
    platform::SetAssetsRoot(tessel::build::kAssetsDir);
    FakeBootstrap::Reset();
    core::MemCache::Get<std::string>(core::MemCache::kSelectLevelId, true);
    app.Start();
    core::Runner::InitRunner();
    RegisterMainMenuScene();
    // The game screen is not this test's: a stand-in records that it was asked for.
    engine::SceneManager::Register(kMainGameSceneName, [] { engine::Node::Create("stand_in_game"); });
    ASSERT_TRUE(engine::SceneManager::LoadImmediate(kMainMenuSceneName));
    app.Step(5);
  }
  void TearDown() override {
    // The app is a member and outlives this method, so the scenes are unloaded by hand before the
    // bootstrap is reset and the folder removed.
    engine::SceneManager::UnloadAll();
    FakeBootstrap::Reset();
    core::MemCache::Get<std::string>(core::MemCache::kSelectLevelId, true);
    fs::remove_all(dir);
  }
  // Calls the button's click directly, without a touch, so the button's place on the screen and
  // whatever covers it play no part. Two frames then let the click take effect.
  void Click(const std::string& name) {
    engine::Node* n = engine::SceneManager::FindNode(name);
    ASSERT_NE(n, nullptr) << name;
    n->GetComponent<engine::ui::Button>()->Click();
    app.Step(2);
  }
  PopupSystem& Popups() { return *base::Locator<PopupSystem>::Instance(); }
  // The first step gives an animation that was just requested the chance to begin; without it the
  // loop could end at once. The limit of 600 frames keeps a popup that does not come to rest from
  // hanging the test.
  void Settle() {
    app.Step();
    for (int i = 0; i < 600 && Popups().IsAnimating(); ++i) app.Step();
  }

  engine::HeadlessApp app{540, 960};
  fs::path dir;
};

TEST_F(MainMenuSceneTest, ChosenLevelTravelsToTheGameScreenThroughTheCache) {
  ASSERT_NE(CurrentMainMenu(), nullptr);
  Click("topic_animals");
  Click("cat-face");
  EXPECT_EQ(core::MemCache::Get<std::string>(core::MemCache::kSelectLevelId).value_or(""), "cat-face");
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), kMainMenuSceneName) << "the screen is covered first";
  app.StepSeconds(0.5);
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), kMainGameSceneName);
}

TEST_F(MainMenuSceneTest, SettingsButtonOpensTheSettingsAndClearingReloadsTheMenu) {
  auto* data = base::Locator<DataSystem>::Instance();
  ASSERT_NE(data, nullptr);
  data->Get<UserInventoryData>().AddCompletedLevel("cat-face");
  data->Get<UserInventoryData>().hint = 8;
  data->Get<UserInventoryData>().Save();
  app.Step();
  EXPECT_EQ(engine::SceneManager::FindNode("topic_animals/txt_info")->GetComponent<engine::ui::Text>()->GetText(),
            "(1/22)");

  Click("btn_settings");
  Settle();
  auto* settings = dynamic_cast<SettingPopup*>(Popups().Top());
  ASSERT_NE(settings, nullptr);
  settings->Node()->FindDeep("btn_clear_data")->GetComponent<engine::ui::Button>()->Click();
  Settle();
  auto* confirm = dynamic_cast<ConfirmPopup*>(Popups().Top());
  ASSERT_NE(confirm, nullptr);
  confirm->OnYesPresses();
  app.StepSeconds(1.0);
  EXPECT_EQ(Popups().StackCount(), 0u);
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), kMainMenuSceneName);
  EXPECT_EQ(data->Get<UserInventoryData>().hint, 8);
  EXPECT_EQ(engine::SceneManager::FindNode("topic_animals/txt_info")->GetComponent<engine::ui::Text>()->GetText(),
            "(0/22)");
}

}  // namespace
}  // namespace game
