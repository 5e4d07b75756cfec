#pragma once
// The crash-report service: who the player is, log lines that travel with reports, and non-fatal
// exceptions. Reports are kept, and nothing is sent, until collection is switched on.
//
//   crashReports->SetCollectionEnabled(true);
//   crashReports->RecordNonFatal("JsonReadError", "member 'minWinGame': expected an integer");
#include <string>

namespace platform {

class ICrashReports {
 public:
  virtual ~ICrashReports() = default;
  virtual void SetCollectionEnabled(bool enabled) = 0;
  virtual void SetUserId(const std::string& id) = 0;
  virtual void Log(const std::string& line) = 0;
  virtual void RecordNonFatal(const std::string& type, const std::string& message) = 0;
};

}  // namespace platform
