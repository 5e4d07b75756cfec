#pragma once
// Leaves a trace of a crash: fatal signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) and
// std::terminate write one crash report line to a file opened at install, then the process dies as it
// would have. The line is a crash-report item for the telemetry queue; the next start moves it there
// (ReadCrashReports, then ClearCrashReports once they are queued), so it is sent like any other report
// once collection is on.
//
//   {"kind":"crash","time":1718000000,"name":"SIGSEGV","parameter":"0.1.0 build 3f2a...",
//    "value":"tessel+0x1a2b3c tessel+0x1a0f00 libc.so.6+0x27249 ..."}
//
// The stack is return addresses as module+offset, which scripts/symbolise turns into functions and
// lines with the build's debug info. Everything the handler needs (the file, the module list, the
// build id) is made at install: in the handler only write(2) and backtrace(), which was warmed up.
//
//   platform::InstallCrashHandler(dataRoot / "telemetry" / platform::kCrashFileName, version);
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

inline constexpr const char* kCrashFileName = "crashes.jsonl";

// False when the file can not be opened (no handler is installed then). Installing again moves the
// handler to the new file.
bool InstallCrashHandler(const std::filesystem::path& file, const std::string& version);

// The GNU build id of the running executable in hex; empty when it has none.
std::string ExecutableBuildId();

// The reports earlier runs left in `file`, oldest first; unreadable lines are dropped.
std::vector<nlohmann::json> ReadCrashReports(const std::filesystem::path& file);
// Empties `file` once its reports are safely queued.
void ClearCrashReports(const std::filesystem::path& file);

// Crashes on purpose, for the end-to-end test of the handler: "segv", "abort" or "terminate".
[[noreturn]] void CrashForTest(const std::string& how);

}  // namespace platform
