#include "scenes/FakeBootstrap.h"

#include "data/DataSystem.h"
#include "data/GameDataJob.h"
#include "platform/Assets.h"
#include "popups/PopupConfig.h"
#include "popups/PopupSystemJob.h"
#include "puzzle/GameLevelConfigs.h"
#include "puzzle/LevelDataValidatorJob.h"
#include "puzzle/ParseLevelDataJob.h"
#include "scenes/GamePopups.h"
#include "scenes/LaunchOptions.h"

namespace game {

void FakeBootstrap::Awake() {
  if (!HasRun) Boot();
}

void FakeBootstrap::Boot() {
  HasRun = true;
  RegisterBootServices();
  GameLevelConfigs& levels = *BootLevels();

  GameDataJob data;
  data.Start();
  KeepBootRecords(data.TakeSystem());
  PopupSystemJob popups(PopupConfig::Load(platform::AssetsRoot() / "config/popups.json"), GamePopups());
  popups.Start();
  KeepBootPopups(popups.System());
  LevelDataOptions options;
  options.authoring = LaunchOptions::Current().authoring;
  LevelDataValidatorJob validator(levels, options);
  validator.Start();
  // A scene opened directly reads its level in its first frame, so the tables are read in one step
  // (unless the launch check read them already).
  if (BootLevelTablesRead()) return;
  LevelDataOptions oneStep;
  oneStep.authoring = true;
  ParseLevelDataJob parse(levels, oneStep);
  parse.Start();
}

void FakeBootstrap::Reset() { ResetBootServices(); }

}  // namespace game
