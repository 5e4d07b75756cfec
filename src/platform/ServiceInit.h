#pragma once
// Start-up of the app's cloud services (remote config, analytics, crash reports, messaging): a
// dependency check that answers with a status, and the default application instance afterwards.
// The answer may arrive on any thread.
//
//   init->CheckAndFixDependencies([](platform::DependencyStatus s) { ... });
#include <functional>
#include <string>

namespace platform {

enum class DependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavailableMissing,
  UnavailableUpdating,
  UnavailableOther
};

inline const char* DependencyStatusName(DependencyStatus status) {
  switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  return "UnavailableOther";
}

// The services' application object; its name is all the game ever looks at.
struct ServiceApp {
  std::string name;
};

class IServiceInit {
 public:
  virtual ~IServiceInit() = default;
  virtual void CheckAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
  // Valid after a check answered Available; null before.
  virtual const ServiceApp* DefaultInstance() = 0;
};

}  // namespace platform
