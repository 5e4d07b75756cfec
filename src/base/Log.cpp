/*
 * Turns each log call into one LogEntry and hands it, under a single mutex, to stderr, the
 * optional file and the registered sinks. The public calls differ only in how they build the
 * message; they all end in Emit. The shared state is created on first use and guarded by that
 * mutex, which also covers adding sinks and switching outputs. LogCapture is a sink with its own
 * lock, so a test can read the entries while other threads log.
 */
#include "base/Log.h"

#include <cstdio>
#include <map>

namespace base {
namespace {

struct LogState {
  std::mutex mutex;
  std::map<Log::SinkId, Log::Sink> sinks;
  Log::SinkId nextId = 1;
  bool toStderr = true;
  std::FILE* file = nullptr;
};

LogState& State() {
  static LogState* state = new LogState();  // never destroyed: logging may happen during static teardown
  return *state;
}

// "[Job, Boot] ready" gives "Job, Boot". A message that does not start with a bracket, or never
// closes it, gives an empty tag.
std::string TagOf(const std::string& message) {
  if (message.size() < 2 || message[0] != '[') return {};
  auto close = message.find(']');
  if (close == std::string::npos) return {};
  return message.substr(1, close - 1);
}

void Emit(LogLevel level, std::string message) {
  // Braced initializers run left to right, so the tag is read before the message is moved away.
  LogEntry entry{level, TagOf(message), std::move(message)};
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  const char* name = LogLevelName(level);
  if (s.toStderr) std::fprintf(stderr, "%s: %s\n", name, entry.message.c_str());
  if (s.file) {
    std::fprintf(s.file, "%s: %s\n", name, entry.message.c_str());
    std::fflush(s.file);
  }
  // Sinks run in the order they were added, since ids only grow. The mutex is not recursive, so a
  // sink must not add or remove sinks either.
  for (auto& [id, sink] : s.sinks) {
    try {
      sink(entry);
    } catch (...) {
      // A failing sink must not take the log down with it.
    }
  }
}

}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "Info";
    case LogLevel::Warning: return "Warning";
    case LogLevel::Error: return "Error";
    case LogLevel::Exception: return "Exception";
  }
  return "?";
}

std::string FormatPositional(std::string_view format, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(format.size() + 16);
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c == '{') {
      size_t j = i + 1;
      size_t index = 0;
      bool digits = false;
      while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
        index = index * 10 + static_cast<size_t>(format[j] - '0');
        digits = true;
        ++j;
      }
      // When this test fails only the brace is copied and the scan goes on right after it, so
      // "{{0}" with the argument "a" becomes "{a". Inserted arguments are not scanned again.
      if (digits && j < format.size() && format[j] == '}' && index < args.size()) {
        out += args[index];
        i = j;
        continue;
      }
    }
    out += c;
  }
  return out;
}

void Log::Write(LogLevel level, std::string_view format, const std::vector<std::string>& args) {
  Emit(level, args.empty() ? std::string(format) : FormatPositional(format, args));
}

void Log::Exception(const std::exception& e, std::string_view context) {
  std::string message(context);
  if (!message.empty()) message += ": ";
  message += e.what();
  Emit(LogLevel::Exception, std::move(message));
}

void Log::Exception(std::string_view message) { Emit(LogLevel::Exception, std::string(message)); }

// Rethrows the exception being handled to learn its type, so it must be called while one is being
// handled; otherwise the bare throw ends the program.
void Log::CurrentException(std::string_view context) {
  try {
    throw;
  } catch (const std::exception& e) {
    Exception(e, context);
  } catch (...) {
    std::string message(context);
    if (!message.empty()) message += ": ";
    message += "unknown exception";
    Emit(LogLevel::Exception, std::move(message));
  }
}

Log::SinkId Log::AddSink(Sink sink) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  SinkId id = s.nextId++;
  s.sinks.emplace(id, std::move(sink));
  return id;
}

void Log::RemoveSink(SinkId id) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.sinks.erase(id);
}

void Log::SetStderr(bool enabled) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  s.toStderr = enabled;
}

bool Log::OpenFile(const std::string& path) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  // The old file is closed before the new one is tried, so a failed open leaves no log file at
  // all. False means that no file is open, which is also the result for an empty path.
  if (s.file) std::fclose(s.file);
  s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
  return s.file != nullptr;
}

void Log::CloseFile() { OpenFile({}); }

LogCapture::LogCapture() {
  // The sink holds this object's address, which is why a capture can not be copied.
  _id = Log::AddSink([this](const LogEntry& e) {
    std::lock_guard lock(_mutex);
    _entries.push_back(e);
  });
}

// Removal waits for the log's mutex, so no sink call is still running when the members are
// destroyed.
LogCapture::~LogCapture() { Log::RemoveSink(_id); }

std::vector<LogEntry> LogCapture::Entries() const {
  std::lock_guard lock(_mutex);
  return _entries;
}

int LogCapture::Count(std::string_view text, LogLevel level) const {
  std::lock_guard lock(_mutex);
  int n = 0;
  for (const auto& e : _entries)
    if (e.level == level && e.message.find(text) != std::string::npos) ++n;
  return n;
}

int LogCapture::Count(std::string_view text) const {
  std::lock_guard lock(_mutex);
  int n = 0;
  for (const auto& e : _entries)
    if (e.message.find(text) != std::string::npos) ++n;
  return n;
}

void LogCapture::Clear() {
  std::lock_guard lock(_mutex);
  _entries.clear();
}

}  // namespace base
