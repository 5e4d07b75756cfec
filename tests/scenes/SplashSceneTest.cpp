#include "scenes/SplashScene.h"

#include <gtest/gtest.h>

#include "base/Locator.h"
#include "base/Log.h"
#include "engine/Application.h"
#include "engine/Node.h"
#include "platform/Url.h"
#include "services/DeploymentSettings.h"

namespace game {
namespace {

TEST(SplashScene, PrivacyLinkOpensTheConfiguredPage) {
  base::Log::SetStderr(false);
  engine::HeadlessApp app(540, 960);
  app.Start();
  DeploymentSettings settings;
  settings.privacyUrl = "https://tessel-game.example/privacy";
  base::Locator<DeploymentSettings>::Set(&settings);
  platform::Url::ClearOpened();
  engine::Node* view = BuildSplashView().root;
  app.Step();
  app.Tap(engine::HeadlessApp::ScreenCenterOf(view->Find("btn_privacy")));
  EXPECT_EQ(platform::Url::Opened(), std::vector<std::string>{"https://tessel-game.example/privacy"});
  // Without a configured page nothing is opened.
  settings.privacyUrl.clear();
  base::LogCapture log;
  app.Tap(engine::HeadlessApp::ScreenCenterOf(view->Find("btn_privacy")));
  EXPECT_EQ(platform::Url::Opened().size(), 1u);
  EXPECT_TRUE(log.Contains("no privacy-policy page"));
  base::Locator<DeploymentSettings>::Reset();
}

}  // namespace
}  // namespace game
