#include "services/DeploymentSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BuildInfo.h"
#include "core/Locator.h"
#include "core/Log.h"
#include "engine/Application.h"
#include "engine/Node.h"
#include "platform/Url.h"
#include "services/SplashScene.h"

namespace game {
namespace {

TEST(DeploymentSettings, ShippedFileNamesEveryPageAndBadFilesLeaveValuesEmpty) {
  core::Log::SetStderr(false);
  {
    core::LogCapture log;
    auto s = DeploymentSettings::Load(std::filesystem::path(tessel::build::kAssetsDir) / "config/settings.json");
    EXPECT_EQ(log.Count("[Settings]"), 0);
    for (const std::string* value : {&s.cloudSaveBaseUrl, &s.iosStoreUrl, &s.androidStoreUrl, &s.shareLink,
                                     &s.supportEmail, &s.website, &s.privacyUrl})
      EXPECT_FALSE(value->empty());
  }
  const auto path = std::filesystem::temp_directory_path() / "tessel_settings_test.json";
  std::ofstream(path) << R"({"privacyUrl": 42, "website": "https://w.example", "adUnitIds": {"rewarded": "r1", "x": 3}})";
  core::LogCapture log;
  auto s = DeploymentSettings::Load(path);
  EXPECT_TRUE(log.Contains("privacyUrl is not text"));
  EXPECT_EQ(s.privacyUrl, "");
  EXPECT_EQ(s.website, "https://w.example");
  EXPECT_EQ(s.adUnitIds.size(), 1u);
  std::ofstream(path) << "{ truncated";
  EXPECT_EQ(DeploymentSettings::Load(path).website, "");
  EXPECT_TRUE(log.Contains("unreadable deployment settings"));
}

TEST(SplashScene, PrivacyLinkOpensTheConfiguredPage) {
  core::Log::SetStderr(false);
  engine::HeadlessApp app(540, 960);
  app.Start();
  DeploymentSettings settings;
  settings.privacyUrl = "https://tessel-game.example/privacy";
  core::Locator<DeploymentSettings>::Set(&settings);
  platform::Url::ClearOpened();
  engine::Node* view = BuildSplashView();
  app.Step();
  app.Tap(engine::HeadlessApp::ScreenCenterOf(view->Find("btn_privacy")));
  EXPECT_EQ(platform::Url::Opened(), std::vector<std::string>{"https://tessel-game.example/privacy"});
  // Without a configured page nothing is opened.
  settings.privacyUrl.clear();
  core::LogCapture log;
  app.Tap(engine::HeadlessApp::ScreenCenterOf(view->Find("btn_privacy")));
  EXPECT_EQ(platform::Url::Opened().size(), 1u);
  EXPECT_TRUE(log.Contains("no privacy-policy page"));
  core::Locator<DeploymentSettings>::Reset();
}

}  // namespace
}  // namespace game
