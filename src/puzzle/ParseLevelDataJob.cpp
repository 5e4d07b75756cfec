/*
 * Fills the caller's catalogue in place as a coroutine, so the object is only partly loaded
 * between frames.
 */
#include "puzzle/ParseLevelDataJob.h"

#include "puzzle/LevelTables.h"

namespace game {

engine::Routine ParseLevelDataJob::ExecuteCoroutine() {
  GameLevelConfigs& configs = _configs;
  const bool spread = !_options.authoring;
  // The same assetRefs go into each pack load below, so its cache is built before the first one.
  configs.assetRefs.BuildCache();
  for (std::size_t i = 0; i < configs.levelPacks.size(); ++i) {
    LevelTables::LoadPack(configs.levelPacks[i], configs.assetRefs);
    if (spread) co_await engine::NextFrame{};
  }
  for (std::size_t i = 0; i < configs.levelEvoPacks.size(); ++i) {
    LevelTables::LoadEvoPack(configs.levelEvoPacks[i], configs.assetRefs);
    if (spread) co_await engine::NextFrame{};
  }
  LevelTables::LoadPack(configs.inactivePack, configs.assetRefs);
  configs.InitCaching();
}

}  // namespace game
