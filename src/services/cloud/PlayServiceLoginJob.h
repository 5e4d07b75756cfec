#pragma once
// Boot sign-in with the games service: a player who signed in once is never asked again; otherwise a
// silent sign-in, whose player id becomes UserSettingData.userStoreId. Completes when the answer came
// (there is no time-out of its own) or when nothing was needed. Uses Locator<platform::IGamesSignIn>.
#include "core/CoroutineJob.h"

namespace game {

class PlayServiceLoginJob : public core::CoroutineJob {
 public:
  std::string Name() const override { return "PlayServiceLoginJob"; }

 protected:
  engine::Routine ExecuteCoroutine() override;
};

}  // namespace game
