#include "puzzle/LevelDataValidatorJob.h"

namespace game {

void LevelDataValidatorJob::Execute() {
  if (!_options.authoring) return;
  _report = LevelTables::Validate(_configs);
  LevelTables::LogReport(_report);
}

}  // namespace game
