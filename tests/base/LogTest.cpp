/*
 * Tests the placeholder formatter by itself, then the way from a log call to a capture that
 * records entries. Both Log tests silence stderr, create a LogCapture before logging, and switch
 * stderr back on at the end, because the setting would otherwise carry over into later tests.
 */
#include "base/Log.h"

#include <gtest/gtest.h>

#include <thread>

namespace base {
namespace {

// An index without an argument, a name in braces and an unclosed brace all stay as written. "{10}"
// must be read as one two-digit index, not as 1 followed by 0.
TEST(FormatPositional, ReplacesByIndexAndKeepsWhatItCannotRead) {
  struct Case {
    const char* format;
    std::vector<std::string> args;
    const char* expected;
  };
  const Case cases[] = {
      {"Can not found template with id: {0}", {"cell"}, "Can not found template with id: cell"},
      {"{1} before {0}, {1} again", {"a", "b"}, "b before a, b again"},
      {"missing {2}", {"a"}, "missing {2}"},
      {"brace { and {x} and {0", {"a"}, "brace { and {x} and {0"},
      {"{10}", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "ten"}, "ten"},
      {"", {}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(base::FormatPositional(c.format, c.args), c.expected) << c.format;
}

TEST(Log, SinkReceivesLevelTagAndFormattedText) {
  base::Log::SetStderr(false);
  base::LogCapture capture;
  base::Log::Info("[Rate] CanShowRate: {0} after {1} wins", true, 3);
  base::Log::Warning("no tag {0}", 1.5);
  base::Log::Exception(std::runtime_error("boom"), "[Signal] listener failed");
  auto entries = capture.Entries();
  // Stops the test on a wrong count, since the lines below index the entries.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].level, base::LogLevel::Info);
  EXPECT_EQ(entries[0].tag, "Rate");
  EXPECT_EQ(entries[0].message, "[Rate] CanShowRate: True after 3 wins");
  EXPECT_EQ(entries[1].tag, "");
  EXPECT_EQ(entries[1].message, "no tag 1.5");
  EXPECT_EQ(entries[2].level, base::LogLevel::Exception);
  EXPECT_EQ(entries[2].message, "[Signal] listener failed: boom");
  // The search text matches part of a message, here the exception's text after the colon.
  EXPECT_EQ(capture.Count("boom", base::LogLevel::Exception), 1);
  EXPECT_EQ(capture.Count("boom", base::LogLevel::Info), 0);
  base::Log::SetStderr(true);
}

TEST(Log, LinesFromManyThreadsAllArrive) {
  base::Log::SetStderr(false);
  base::LogCapture capture;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 100; ++i) base::Log::Info("[T{0}] line {1}", t, i);
    });
  // All writers must be finished before counting: 4 threads with 100 lines each make 400.
  for (auto& th : threads) th.join();
  EXPECT_EQ(capture.Entries().size(), 400u);
  base::Log::SetStderr(true);
}

}  // namespace
}  // namespace base
