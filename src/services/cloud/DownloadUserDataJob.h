#pragma once
// Fetches the cloud copy of the signed-in player's inventory. Response holds the parsed answer after
// the job completes, or nothing (no account id, no answer, a status other than 200, an unreadable body).
#include <optional>

#include "core/CoroutineJob.h"
#include "services/cloud/UserDataProtocol.h"

namespace game {

class DownloadUserDataJob : public core::CoroutineJob {
 public:
  std::string Name() const override { return "DownloadUserDataJob"; }

  std::optional<cloud::DownloadUserDataResponse> Response;
  // The answer must come within this many seconds.
  double timeoutSeconds = cloud::kDownloadTimeoutSeconds;

 protected:
  engine::Routine ExecuteCoroutine() override;
};

}  // namespace game
