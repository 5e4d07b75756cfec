// The crash handler in a child process: each way of dying leaves one report line naming the cause,
// this build and a stack inside the executable, and the process still dies of what killed it.
#include "platform/desktop/CrashHandler.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "base/Log.h"
#include "platform/Files.h"

namespace fs = std::filesystem;

namespace {

TEST(CrashHandlerTest, EachFatalWayWritesOneReportAndStillDies) {
  base::Log::SetStderr(false);
  const fs::path root = fs::temp_directory_path() /
                        ("tessel-crash-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
  const fs::path file = root / platform::kCrashFileName;
  struct Case {
    const char* how;
    const char* name;
    int signal;
  };
  // An uncaught terminate ends in abort, so its signal is SIGABRT, yet the report must still name
  // it terminate.
  const Case cases[] = {
      {"segv", "SIGSEGV", SIGSEGV}, {"abort", "SIGABRT", SIGABRT}, {"terminate", "terminate", SIGABRT}};
  for (const Case& c : cases) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must never return into the test runner. A failed install leaves through _exit with
    // 10, which skips the exit handlers inherited from the parent and appears in the message of
    // the WIFSIGNALED check.
    if (child == 0) {
      if (!platform::InstallCrashHandler(file, "9.8.7")) ::_exit(10);
      platform::CrashForTest(c.how);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << c.how << " exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.signal) << c.how;
  }
  // A broken line at the end of the file must be skipped without losing the three reports before
  // it.
  std::ofstream(file, std::ios::app) << "{not json\n";
  const auto reports = platform::ReadCrashReports(file);
  ASSERT_EQ(reports.size(), 3u) << platform::Files::ReadText(file);
  const std::string buildId = platform::ExecutableBuildId();
  EXPECT_FALSE(buildId.empty());
  const std::string exe = fs::read_symlink("/proc/self/exe").filename().string();
  // Each child is waited for before the next is forked, so the reports stand in the order of the
  // cases and share their index.
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].how);
    EXPECT_EQ(reports[i]["kind"], "crash");
    EXPECT_EQ(reports[i]["name"], cases[i].name);
    EXPECT_EQ(reports[i]["parameter"], "9.8.7 build " + buildId);
    const std::string stack = reports[i]["value"];
    // A frame inside the test program is written as its file name plus a hex offset.
    EXPECT_NE(stack.find(exe + "+0x"), std::string::npos) << stack;
    EXPECT_LE(stack.size(), 2048u);
  }
  platform::ClearCrashReports(file);
  EXPECT_TRUE(platform::ReadCrashReports(file).empty());
  fs::remove_all(root);
}

}  // namespace
