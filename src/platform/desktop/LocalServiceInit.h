#pragma once
// The service initialiser on this machine: there is nothing to install, so the dependency check
// answers with a configured status (Available unless a test says otherwise) from its own thread, or
// at once in a build without threads.
#include <memory>
#include <thread>

#include "platform/ServiceInit.h"

namespace platform {

class LocalServiceInit final : public IServiceInit {
 public:
  explicit LocalServiceInit(DependencyStatus status = DependencyStatus::Available) : _status(status) {}
  ~LocalServiceInit() override;

  void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) override;
  const ServiceApp* DefaultInstance() override;

 private:
  DependencyStatus _status;
  std::thread _check;
  ServiceApp _app{"[DEFAULT]"};
  bool _checked = false;
};

}  // namespace platform
