#include "platform/desktop/ServerTelemetry.h"

#include <chrono>

namespace platform {
namespace {

// The system clock, as the server compares it with its own.
std::int64_t UnixSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The server refuses texts over 2048 bytes; a long log line is cut rather than lost.
std::string Cut(const std::string& text) {
  constexpr std::size_t kMax = 2000;
  if (text.size() <= kMax) return text;
  // text[end] is the first byte left out. If a three-byte character covers bytes 1999 to 2001, end
  // steps back from 2000 to 1999 and the whole character goes.
  std::size_t end = kMax;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;  // not inside a UTF-8 sequence
  return text.substr(0, end);
}

nlohmann::json Item(const char* kind, const std::string& name) {
  return {{"kind", kind}, {"time", UnixSeconds()}, {"name", Cut(name)}};
}

}  // namespace

void ServerAnalytics::LogEvent(const std::string& name) { _queue.Push(Item("event", name)); }

void ServerAnalytics::LogEvent(const std::string& name, const std::string& parameter, const std::string& value) {
  auto item = Item("event", name);
  item["parameter"] = Cut(parameter);
  item["value"] = Cut(value);
  _queue.Push(std::move(item));
}

void ServerAnalytics::SetUserProperty(const std::string& name, const std::string& value) {
  auto item = Item("property", name);
  item["value"] = Cut(value);
  _queue.Push(std::move(item));
}

void ServerCrashReports::SetUserId(const std::string& id) { _queue.Push(Item("user", id)); }

void ServerCrashReports::Log(const std::string& line) { _queue.Push(Item("log", line)); }

void ServerCrashReports::RecordNonFatal(const std::string& type, const std::string& message) {
  auto item = Item("nonfatal", type);
  item["message"] = Cut(message);
  _queue.Push(std::move(item));
}

}  // namespace platform
