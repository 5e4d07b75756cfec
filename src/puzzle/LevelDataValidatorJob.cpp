#include "puzzle/LevelDataValidatorJob.h"

namespace game {

void LevelDataValidatorJob::Execute() {
  if (!_options.authoring) return;
  _report = LevelTables::Validate(_configs);
  // The table check reads the ordinary and evolution tables; the inactive pack's levels ship too, so
  // they are validated here and the count matches the levels the content check goes on to prove.
  GameLevelConfigs inactive;
  inactive.assetRefs = _configs.assetRefs;
  inactive.levelPacks.push_back(_configs.inactivePack);
  const auto extra = LevelTables::Validate(inactive);
  _report.missingSprites += extra.missingSprites;
  _report.missingFacts += extra.missingFacts;
  _report.levels += extra.levels;
  LevelTables::LogReport(_report);
}

}  // namespace game
