#include "platform/desktop/ServerTelemetry.h"

#include "platform/IdentityToken.h"

namespace platform {
namespace {

nlohmann::json Item(const char* kind, const std::string& name) {
  return {{"kind", kind}, {"time", UnixNow()}, {"name", name}};
}

}  // namespace

void ServerAnalytics::LogEvent(const std::string& name) { _queue.Push(Item("event", name)); }

void ServerAnalytics::LogEvent(const std::string& name, const std::string& parameter, const std::string& value) {
  auto item = Item("event", name);
  item["parameter"] = parameter;
  item["value"] = value;
  _queue.Push(std::move(item));
}

void ServerAnalytics::SetUserProperty(const std::string& name, const std::string& value) {
  auto item = Item("property", name);
  item["value"] = value;
  _queue.Push(std::move(item));
}

void ServerCrashReports::SetUserId(const std::string& id) { _queue.Push(Item("user", id)); }

void ServerCrashReports::Log(const std::string& line) { _queue.Push(Item("log", line)); }

void ServerCrashReports::RecordNonFatal(const std::string& type, const std::string& message) {
  auto item = Item("nonfatal", type);
  item["message"] = message;
  _queue.Push(std::move(item));
}

}  // namespace platform
