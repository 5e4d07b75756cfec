/*
 * Picks the sign-in job by platform and returns it unstarted; the caller owns it and has to start
 * it.
 */
#include "services/cloud/GetUserIdJob.h"

#include "platform/AppInfo.h"
#include "services/cloud/GameCenterLoginJob.h"
#include "services/cloud/PlayServiceLoginJob.h"

namespace game {

std::unique_ptr<core::CoroutineJob> GetUserIdJob() {
  if (platform::AppInfo::IsIOS()) return std::make_unique<GameCenterLoginJob>();
  return std::make_unique<PlayServiceLoginJob>();
}

}  // namespace game
