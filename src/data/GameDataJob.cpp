/*
 * Builds and loads a data system, then publishes it through the locator, and withdraws it on
 * destruction if the job still owns it.
 */
#include "data/GameDataJob.h"

#include "base/Locator.h"
#include "records/JsonDataSerializer.h"
#include "platform/Files.h"

namespace game {

GameDataJob::GameDataJob() : GameDataJob(platform::Files::DataRoot()) {}

GameDataJob::GameDataJob(std::filesystem::path dataRoot) : _dataRoot(std::move(dataRoot)) {}

GameDataJob::~GameDataJob() {
  // Never leave the locator pointing at a system that is gone.
  if (_system && base::Locator<DataSystem>::Instance() == _system.get()) base::Locator<DataSystem>::Reset();
}

void GameDataJob::Execute() {
  _system = std::make_unique<DataSystem>(_dataRoot);
  _system->SetDataSerializer(std::make_unique<JsonDataSerializer>());
  _system->SetDataCrypto(nullptr);
  _system->Load();
  // Set last, so the locator does not offer this system before its records are loaded.
  base::Locator<DataSystem>::Set(_system.get());
}

}  // namespace game
