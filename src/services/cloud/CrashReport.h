#pragma once
// What cloud save tells the crash-report service: who the player is and log lines that travel with the
// next report. Jobs reach it through base::Locator<game::ICrashReport>; when none is registered they
// skip it.
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// Bodies travel in crash-log lines as a short prefix and their length: a reader needs the start to see
// what came back, and a whole answer could be megabytes.
inline constexpr std::size_t kLoggedBodyChars = 160;
inline std::string ShortBody(std::string_view body) {
  if (body.size() <= kLoggedBodyChars) return std::string(body);
  return std::string(body.substr(0, kLoggedBodyChars)) + "... (" + std::to_string(body.size()) + " bytes)";
}

class ICrashReport {
 public:
  virtual ~ICrashReport() = default;
  virtual void SetUserId(const std::string& id) = 0;
  virtual void Log(const std::string& line) = 0;
};

// Keeps the user id and the latest lines in memory, as the service does until it has a crash to send.
class LocalCrashReport final : public ICrashReport {
 public:
  static constexpr std::size_t kMaxLines = 64;

  void SetUserId(const std::string& id) override { _userId = id; }
  void Log(const std::string& line) override;

  const std::string& UserId() const { return _userId; }
  std::vector<std::string> Lines() const { return {_lines.begin(), _lines.end()}; }

 private:
  std::string _userId;
  std::deque<std::string> _lines;
};

}  // namespace game
