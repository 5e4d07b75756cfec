#pragma once
// Boot sign-in with the device's local games user (as on iOS): skipped when an account id is stored
// already or the device has no local user; a success without a player id counts as a failure.
// Uses Locator<platform::ILocalGamesUser>.
#include "core/CoroutineJob.h"

namespace game {

class GameCenterLoginJob : public core::CoroutineJob {
 public:
  std::string Name() const override { return "GameCenterLoginJob"; }

 protected:
  engine::Routine ExecuteCoroutine() override;
};

}  // namespace game
