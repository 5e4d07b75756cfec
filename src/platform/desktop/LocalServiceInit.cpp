/*
 * Answers a dependency check with a fixed status and hands out the app only after a check has
 * found that status to be Available.
 */
#include "platform/desktop/LocalServiceInit.h"

#include "platform/Threads.h"

namespace platform {

LocalServiceInit::~LocalServiceInit() {
  if (_check.joinable()) _check.join();
}

// An earlier check is joined first, because assigning to a joinable std::thread calls
// std::terminate.
void LocalServiceInit::CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
  if (_check.joinable()) _check.join();
  _checked = _status == DependencyStatus::Available;
  if (!HasThreads()) {  // the caller moves the answer to the main thread anyway
    if (done) done(_status);
    return;
  }
  _check = std::thread([status = _status, done = std::move(done)] {
    if (done) done(status);
  });
}

const ServiceApp* LocalServiceInit::DefaultInstance() { return _checked ? &_app : nullptr; }

}  // namespace platform
