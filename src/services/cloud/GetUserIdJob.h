#pragma once
// The sign-in job the boot sequence runs before SyncUserDataJob: the local games user on iOS, the
// games service everywhere else (the desktop stand-in answers for both).
#include <memory>

#include "core/CoroutineJob.h"

namespace game {

std::unique_ptr<core::CoroutineJob> GetUserIdJob();

}  // namespace game
