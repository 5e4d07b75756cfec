#include "scenes/FakeBootstrap.h"

#include "base/Locator.h"
#include "base/Log.h"
#include "board/VisualConfigs.h"
#include "board/VisualHelper.h"
#include "data/DataSystem.h"
#include "data/GameDataJob.h"
#include "platform/Assets.h"
#include "popups/FadeScreen.h"
#include "popups/PopupConfig.h"
#include "popups/PopupSystem.h"
#include "popups/PopupSystemJob.h"
#include "popups/TutorialConfigs.h"
#include "puzzle/CatalogueLoader.h"
#include "puzzle/GameLevelConfigs.h"
#include "puzzle/LevelDataValidatorJob.h"
#include "puzzle/ParseLevelDataJob.h"
#include "scenes/GamePopups.h"
#include "scenes/LaunchOptions.h"

namespace game {
namespace {

// What the development boot made; the locator only points at these.
struct Owned {
  std::unique_ptr<VisualConfigs> visualConfigs;
  std::unique_ptr<VisualHelper> visualHelper;
  std::unique_ptr<GameLevelConfigs> levels;
  std::unique_ptr<TutorialConfigs> tutorials;
  std::unique_ptr<DataSystem> data;
  engine::Ref<FadeScreen> fade;
  engine::Ref<PopupSystem> popups;
};

Owned& Services() {
  static Owned owned;
  return owned;
}

template <class T>
void Forget(std::unique_ptr<T>& owned) {
  if (owned && base::Locator<T>::Instance() == owned.get()) base::Locator<T>::Reset();
  owned.reset();
}

}  // namespace

void FakeBootstrap::Awake() {
  if (!HasRun) Boot();
}

void FakeBootstrap::Boot() {
  HasRun = true;
  Owned& s = Services();
  const auto assets = platform::AssetsRoot();
  s.visualConfigs = std::make_unique<VisualConfigs>(VisualConfigs::Load(assets / "config/visual_configs.json"));
  base::Locator<VisualConfigs>::Set(s.visualConfigs.get());
  s.visualHelper = std::make_unique<VisualHelper>(*s.visualConfigs);
  base::Locator<VisualHelper>::Set(s.visualHelper.get());
  if (auto levels = CatalogueLoader::Load(assets)) {
    s.levels = std::make_unique<GameLevelConfigs>(std::move(*levels));
  } else {
    base::Log::Error("[Boot] no level catalogue in {0}: the game has no levels", assets.string());
    s.levels = std::make_unique<GameLevelConfigs>();
  }
  base::Locator<GameLevelConfigs>::Set(s.levels.get());
  s.tutorials = std::make_unique<TutorialConfigs>(TutorialConfigs::Load(assets / TutorialConfigs::kAssetPath));
  base::Locator<TutorialConfigs>::Set(s.tutorials.get());
  s.fade = FadeScreen::Create();
  base::Locator<FadeScreen>::Set(s.fade.Get());

  GameDataJob data;
  data.Start();
  s.data = data.TakeSystem();
  PopupSystemJob popups(PopupConfig::Load(assets / "config/popups.json"), GamePopups());
  popups.Start();
  s.popups = popups.System();
  LevelDataOptions options;
  options.authoring = LaunchOptions::Current().authoring;
  LevelDataValidatorJob validator(*s.levels, options);
  validator.Start();
  // A scene opened directly reads its level in its first frame, so the tables are read in one step.
  LevelDataOptions oneStep;
  oneStep.authoring = true;
  ParseLevelDataJob parse(*s.levels, oneStep);
  parse.Start();
}

void FakeBootstrap::Reset() {
  HasRun = false;
  Owned& s = Services();
  Forget(s.visualHelper);
  Forget(s.visualConfigs);
  Forget(s.levels);
  Forget(s.tutorials);
  Forget(s.data);
  if (base::Locator<FadeScreen>::Instance() == s.fade.Get()) base::Locator<FadeScreen>::Reset();
  if (base::Locator<PopupSystem>::Instance() == s.popups.Get()) base::Locator<PopupSystem>::Reset();
  s.fade = {};
  s.popups = {};
}

}  // namespace game
