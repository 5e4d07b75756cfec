#pragma once
// The boot step that makes the records available: creates the data system on the data root, reads
// every record file and registers the system with Locator<DataSystem>. The job owns the system; the
// boot keeps the job (or takes the system over) for the life of the process.
#include <filesystem>
#include <memory>

#include "core/Job.h"
#include "data/DataSystem.h"

namespace game {

class GameDataJob : public core::Job {
 public:
  // The platform's data root.
  GameDataJob();
  explicit GameDataJob(std::filesystem::path dataRoot);
  ~GameDataJob() override;

  std::string Name() const override { return "GameDataJob"; }

  // Null until the job has run, and after TakeSystem.
  DataSystem* System() const { return _system.get(); }
  // Hands the system to a longer-lived owner; the locator keeps pointing at it.
  std::unique_ptr<DataSystem> TakeSystem() { return std::move(_system); }

 protected:
  void Execute() override;

 private:
  std::filesystem::path _dataRoot;
  std::unique_ptr<DataSystem> _system;
};

}  // namespace game
