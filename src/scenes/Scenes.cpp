#include "scenes/Scenes.h"

#include <filesystem>

#include "base/Locator.h"
#include "data/Data.h"
#include "data/RateConfig.h"
#include "platform/AppInfo.h"
#include "platform/Assets.h"
#include "platform/Url.h"
#include "puzzle/UserGameData.h"
#include "scenes/DevPlayScene.h"
#include "scenes/LaunchOptions.h"
#include "scenes/MainMenuScene.h"
#include "scenes/SplashScene.h"
#include "scenes/StartScene.h"
#include "services/DeploymentSettings.h"

namespace game {

LaunchOptions& LaunchOptions::Current() {
  static LaunchOptions options;
  return options;
}

void RegisterScenes() {
  RegisterStartScene();
  RegisterSplashScene();
  RegisterDevPlayScene();
  RegisterMainMenuScene();
}

void RegisterProcessServices(const LaunchOptions& options) {
  // A record file can name the game record before anything asked for it.
  DataClasses::Of<UserGameData>();
  platform::SetAssetsRoot(options.assetsDir);
  platform::AppInfo::SetHeadless(options.headless);
  static DeploymentSettings settings = DeploymentSettings::Load(platform::AssetsRoot() / "config/settings.json");
  base::Locator<DeploymentSettings>::Set(&settings);
  RateConfig::SetDefaultUrls(settings.iosStoreUrl, settings.androidStoreUrl);
  // Links only reach a real browser from a real window; headless runs record them.
  platform::Url::SetUseSystemBrowser(!options.headless);
}

}  // namespace game
