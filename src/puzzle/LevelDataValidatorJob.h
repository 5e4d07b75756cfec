#pragma once
// Authoring check of the level tables: pictures the registry does not hold and levels without fact
// title or text in every table (ordinary, inactive and evolution packs), logged as the validator's
// warnings with the number of levels read. Does nothing outside the authoring environment.
#include "core/Job.h"
#include "puzzle/GameLevelConfigs.h"
#include "puzzle/LevelTables.h"

namespace game {

class LevelDataValidatorJob : public core::Job {
 public:
  explicit LevelDataValidatorJob(GameLevelConfigs& configs, LevelDataOptions options = {})
      : _configs(configs), _options(options) {}

  std::string Name() const override { return "LevelDataValidatorJob"; }

  // What the last run found; empty when it did not run.
  const LevelTables::ValidationReport& Report() const { return _report; }
  bool HasProblems() const { return !_report.missingSprites.empty() || !_report.missingFacts.empty(); }

 protected:
  void Execute() override;

 private:
  GameLevelConfigs& _configs;
  LevelDataOptions _options;
  LevelTables::ValidationReport _report;
};

}  // namespace game
