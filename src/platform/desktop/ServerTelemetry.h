#pragma once
// Analytics and crash reports for tessel-server, each a TelemetryQueue: events to
// POST <base>/analytics/events, crash-report lines to POST <base>/crash_reports. Both send nothing
// until their collection is switched on.
//
//   platform::ServerAnalytics analytics(&web, {.url = base + "/analytics/events", .file = ...});
//   analytics.SetCollectionEnabled(true);
//   analytics.LogEvent("win_game", "level", "15_cat");
#include "platform/Analytics.h"
#include "platform/CrashReports.h"
#include "platform/desktop/TelemetryQueue.h"

namespace platform {

class ServerAnalytics final : public IAnalytics {
 public:
  ServerAnalytics(IWeb* web, TelemetryQueue::Options options) : _queue(web, std::move(options)) {}

  void SetCollectionEnabled(bool enabled) override { _queue.SetSending(enabled); }
  void LogEvent(const std::string& name) override;
  void LogEvent(const std::string& name, const std::string& parameter, const std::string& value) override;
  void SetUserProperty(const std::string& name, const std::string& value) override;

  TelemetryQueue& Queue() { return _queue; }

 private:
  TelemetryQueue _queue;
};

class ServerCrashReports final : public ICrashReports {
 public:
  ServerCrashReports(IWeb* web, TelemetryQueue::Options options) : _queue(web, std::move(options)) {}

  void SetCollectionEnabled(bool enabled) override { _queue.SetSending(enabled); }
  void SetUserId(const std::string& id) override;
  void Log(const std::string& line) override;
  void RecordNonFatal(const std::string& type, const std::string& message) override;

  TelemetryQueue& Queue() { return _queue; }

 private:
  TelemetryQueue _queue;
};

}  // namespace platform
