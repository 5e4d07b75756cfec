#pragma once
// Boot step that fills the catalogue from its level tables: ordinary packs, evolution packs, then
// the inactive pack, then the catalogue's cache. On devices it reads one pack per frame so the boot
// screen keeps animating; in the authoring environment it reads everything in one step.
#include "core/CoroutineJob.h"
#include "puzzle/GameLevelConfigs.h"

namespace game {

class ParseLevelDataJob : public core::CoroutineJob {
 public:
  // The catalogue lives for the whole process, longer than the job.
  explicit ParseLevelDataJob(GameLevelConfigs& configs, LevelDataOptions options = {})
      : _configs(configs), _options(options) {}

  std::string Name() const override { return "ParseLevelDataJob"; }

 protected:
  engine::Routine ExecuteCoroutine() override;

 private:
  GameLevelConfigs& _configs;
  LevelDataOptions _options;
};

}  // namespace game
