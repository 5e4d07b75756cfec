#pragma once
// Sends the local inventory to the cloud copy of the signed-in player. Callers start it and do not
// wait; StartDetached keeps such a job alive until it has finished.
#include <memory>
#include <optional>

#include "core/CoroutineJob.h"
#include "services/cloud/UserDataProtocol.h"

namespace game {

class UploadUserDataJob : public core::CoroutineJob {
 public:
  explicit UploadUserDataJob(bool override) : _override(override) {}

  std::string Name() const override { return "UploadUserDataJob"; }

  // Starts a new upload owned by cloud save itself (the settings popup's clear-data action). The
  // reference stays valid until a later StartDetached call finds the job complete.
  static UploadUserDataJob& StartDetached(bool override);

  std::optional<cloud::UploadUserDataResponse> Response;
  // A silent server must not keep the job (and a transfer) alive for the rest of the session; an
  // upload is a few kilobytes.
  double timeoutSeconds = kTimeoutSeconds;
  static constexpr double kTimeoutSeconds = 20.0;

 protected:
  engine::Routine ExecuteCoroutine() override;

 private:
  bool _override;
};

}  // namespace game
