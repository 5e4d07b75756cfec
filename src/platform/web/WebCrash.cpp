// Crash reports in the browser: there are no signals, and the player's files live in IndexedDB, which
// a dying page can not write in time. The page (tessel-page.js) catches aborts and uncaught errors and
// appends a crash line to localStorage synchronously; the next start reads those lines here and moves
// them into the crash report queue, as the desktop build does with its crashes.jsonl.
// The native build globs this folder too; only emscripten compiles it.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "base/JsonDepth.h"
#include "base/Log.h"
#include "platform/desktop/CrashHandler.h"

namespace platform {
namespace {

// More than a few reports is one crash repeating; the page keeps its list to about this size too.
constexpr std::size_t kMaxPendingBytes = 64 * 1024;

// clang-format off
EM_JS(char*, PendingCrashText, (), {
  let text = '';
  try { text = localStorage.getItem('tessel-crashes') || ''; } catch (e) { /* storage blocked */ }
  const n = lengthBytesUTF8(text) + 1;
  const p = _malloc(n);
  stringToUTF8(text, p, n);
  return p;
});
EM_JS(void, ForgetPendingCrashes, (), {
  try { localStorage.removeItem('tessel-crashes'); } catch (e) { /* storage blocked */ }
});
EM_JS(void, SetCrashParameter, (const char* parameter), {
  Module.tesselCrashParameter = UTF8ToString(parameter);
});
// clang-format on

}  // namespace

bool InstallCrashHandler(const std::filesystem::path&, const std::string& version) {
  // The page writes the reports; it only needs to know what build it is.
  std::string parameter;
  for (char c : version) parameter += (c == '"' || c == '\\' || c < 32) ? '_' : c;
  parameter += " build web";
  SetCrashParameter(parameter.c_str());
  base::Log::Info("[Crash] The page reports aborts and uncaught errors");
  return true;
}

std::string ExecutableBuildId() { return {}; }

std::vector<nlohmann::json> ReadCrashReports(const std::filesystem::path&) {
  std::vector<nlohmann::json> reports;
  const std::unique_ptr<char, decltype(&std::free)> raw(PendingCrashText(), &std::free);
  std::string text = raw ? raw.get() : "";
  if (text.size() > kMaxPendingBytes) {
    base::Log::Warning("[Crash] Stored crash reports too long; the oldest were dropped");
    text.erase(0, text.size() - kMaxPendingBytes);
  }
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty()) continue;
    auto value = base::JsonDepthWithin(line) ? nlohmann::json::parse(line, nullptr, false) : nlohmann::json();
    // Compared rather than read with value(): a "kind" that is not text must not throw.
    if (value.is_object() && value.contains("kind") && value["kind"] == "crash" && value.contains("name") &&
        value["name"].is_string())
      reports.push_back(std::move(value));
    else
      base::Log::Warning("[Crash] An unreadable crash report was dropped");
  }
  return reports;
}

void ClearCrashReports(const std::filesystem::path&) { ForgetPendingCrashes(); }

void CrashForTest(const std::string& how) {
  base::Log::Warning("[Crash] Crashing on purpose ({0})", how);
  std::abort();
}

}  // namespace platform

#endif  // __EMSCRIPTEN__
