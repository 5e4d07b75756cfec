/*
 * Sets up what scenes rely on and checks the level named at launch. RegisterProcessServices has to
 * run before CheckLaunchLevel, because the check reads the catalogue from the assets root set
 * there. A catalogue that passes the check is handed on to the boot.
 */
#include "scenes/Scenes.h"

#include <filesystem>
#include <memory>

#include "base/Locator.h"
#include "records/Data.h"
#include "data/RecordWriter.h"
#include "records/RateConfig.h"
#include "platform/AppInfo.h"
#include "platform/Assets.h"
#include "platform/Url.h"
#include "puzzle/CatalogueLoader.h"
#include "puzzle/GameLevelConfigs.h"
#include "puzzle/LevelTables.h"
#include "puzzle/UserGameData.h"
#include "scenes/Bootstrap.h"
#include "scenes/LaunchOptions.h"
#include "scenes/MainGameScene.h"
#include "scenes/MainMenuScene.h"
#include "scenes/SplashScene.h"
#include "scenes/StartScene.h"
#include "services/DeploymentSettings.h"

namespace game {

// One instance for the whole process, returned by mutable reference: a change made by any caller
// is seen by all later readers.
LaunchOptions& LaunchOptions::Current() {
  static LaunchOptions options;
  return options;
}

void RegisterScenes() {
  RegisterStartScene();
  RegisterSplashScene();
  RegisterMainGameScene();
  RegisterMainMenuScene();
}

void RegisterProcessServices(const LaunchOptions& options) {
  // A record file can name the game record before anything asked for it.
  DataClasses::Of<UserGameData>();
  platform::SetAssetsRoot(options.assetsDir);
  platform::AppInfo::SetHeadless(options.headless);
  // The initialiser runs on the first call only, and needs the assets root set above. A later call
  // with other options changes the root and the headless flag but keeps these settings. Being
  // static, the object outlives this function, as the pointer given to the locator requires.
  static DeploymentSettings settings = [&options] {
    DeploymentSettings s = DeploymentSettings::Load(platform::AssetsRoot() / "config/settings.json");
    s.ResolveServerPaths(options.pageOrigin);
    return s;
  }();
  base::Locator<DeploymentSettings>::Set(&settings);
  RateConfig::SetDefaultUrls(settings.iosStoreUrl, settings.androidStoreUrl);
  // Links only reach a real browser from a real window; headless runs record them.
  platform::Url::SetUseSystemBrowser(!options.headless);
}

void ShutdownProcessServices() { RecordWriter::Instance().Shutdown(); }

std::string CheckLaunchLevel(const LaunchOptions& options) {
  if (options.levelId.empty()) return {};
  auto loaded = CatalogueLoader::Load(platform::AssetsRoot());
  if (!loaded) return "tessel: no level catalogue in " + platform::AssetsRoot().string();
  auto levels = std::make_unique<GameLevelConfigs>(std::move(*loaded));
  LevelTables::LoadAll(*levels);
  // On a miss `levels` still owns the catalogue and frees it on return; on a hit ownership moves
  // away, so `levels` must not be used afterwards.
  if (levels->GetLevelConfig(options.levelId)) {
    // Read once: the boot takes this catalogue instead of reading the files again.
    UseLaunchLevels(std::move(levels));
    return {};
  }
  return "tessel: no level with id \"" + options.levelId + "\"; `tessel-levels list` lists every level id";
}

}  // namespace game
