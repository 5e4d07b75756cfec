#pragma once
// The game's one log. Lines carry their component's tag as written ("[Rate] ...", "[Job, Boot] ..."),
// placeholders are positional ("{0}", "{1}") and every line goes to the installed sinks: stderr and the
// log file in the game, a capture in tests. Callable from any thread; sinks run under the log's mutex,
// so a sink must not log.
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace base {

enum class LogLevel { Info, Warning, Error, Exception };

const char* LogLevelName(LogLevel level);

struct LogEntry {
  LogLevel level = LogLevel::Info;
  std::string tag;      // the leading "[...]" of the message without brackets, or empty
  std::string message;  // the formatted message, tag included
};

// How a placeholder argument is written. Overload for game types as needed.
inline std::string ToLogString(std::string_view s) { return std::string(s); }
inline std::string ToLogString(const std::string& s) { return s; }
inline std::string ToLogString(const char* s) { return s ? std::string(s) : std::string("null"); }
inline std::string ToLogString(bool b) { return b ? "True" : "False"; }
inline std::string ToLogString(char c) { return std::string(1, c); }
template <class T>
requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>) std::string ToLogString(T v) {
  std::ostringstream os;
  os << v;
  return os.str();
}
template <class T>
requires std::is_enum_v<T> std::string ToLogString(T v) { return std::to_string(static_cast<std::int64_t>(v)); }

// Replaces "{N}" with args[N]. Unknown indices and unmatched braces are kept as written, so a bad
// format string never loses the rest of the line.
std::string FormatPositional(std::string_view format, const std::vector<std::string>& args);

class Log {
 public:
  using Sink = std::function<void(const LogEntry&)>;
  using SinkId = int;

  template <class... A>
  static void Info(std::string_view format, const A&... args) {
    Write(LogLevel::Info, format, {ToLogString(args)...});
  }
  template <class... A>
  static void Warning(std::string_view format, const A&... args) {
    Write(LogLevel::Warning, format, {ToLogString(args)...});
  }
  template <class... A>
  static void Error(std::string_view format, const A&... args) {
    Write(LogLevel::Error, format, {ToLogString(args)...});
  }
  // A caught failure: the context line followed by the failure's own text.
  static void Exception(const std::exception& e, std::string_view context = {});
  static void Exception(std::string_view message);
  // For catch (...) blocks: describes the current exception whatever its type.
  static void CurrentException(std::string_view context = {});

  static void Write(LogLevel level, std::string_view format, const std::vector<std::string>& args);

  static SinkId AddSink(Sink sink);
  static void RemoveSink(SinkId id);
  // stderr output is on by default; tests that capture may turn it off to keep their output short.
  static void SetStderr(bool enabled);
  // Appends every later line to this file (created if missing). Empty path closes it.
  static bool OpenFile(const std::string& path);
  static void CloseFile();
};

// Collects log lines while it lives; for tests.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogEntry> Entries() const;
  // Lines at the given level (or any level) containing the text.
  int Count(std::string_view text, LogLevel level) const;
  int Count(std::string_view text) const;
  bool Contains(std::string_view text) const { return Count(text) > 0; }
  void Clear();

 private:
  mutable std::mutex _mutex;
  std::vector<LogEntry> _entries;
  Log::SinkId _id;
};

}  // namespace base
