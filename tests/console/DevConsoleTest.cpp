/*
 * Exercises the command console without any UI: splitting a line into arguments, running commands,
 * history, name completion and the output buffer. Execute echoes the line, runs the command and
 * records a failure both as LastError and as an output line. History and completion work on text
 * alone and run nothing. The two commands registered by the fixture share a prefix and between
 * them cover success, a returned error and an exception.
 */
#include "console/DevConsole.h"

#include <gtest/gtest.h>

#include "base/Log.h"

namespace game {
namespace {

class DevConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    // A handler reports failure by returning a non-empty string; an empty one means success. The
    // printed text has a line break so that the tests can see it stored as two lines.
    console.Register({"complete", "complete TARGET", "completes", [this](DevConsole& c, const DevConsole::Args& a) {
                        seen = a;
                        if (a.empty()) return std::string("complete wants a target");
                        c.Print("done\nsecond line");
                        return std::string();
                      }});
    console.Register({"compare", "compare", "",
                      [](DevConsole&, const DevConsole::Args&) -> std::string { throw std::runtime_error("boom"); }});
  }
  DevConsole console;
  DevConsole::Args seen;
};

// Runs of spaces separate arguments only once, and quotes keep spaces inside one argument. An
// empty pair of quotes still counts as an argument, while an empty line has none.
TEST_F(DevConsoleTest, SplitsArgumentsWithQuotes) {
  const std::pair<std::string, DevConsole::Args> cases[] = {
      {"  complete   animals ", {"complete", "animals"}},
      {"popup \"two words\" x", {"popup", "two words", "x"}},
      {"popup \"\"", {"popup", ""}},
      {"", {}},
  };
  for (const auto& [line, args] : cases) EXPECT_EQ(DevConsole::Split(line), args) << line;
}

TEST_F(DevConsoleTest, RunsCommandsAndReportsEachErrorOnOneLine) {
  EXPECT_TRUE(console.Execute("complete animals"));
  EXPECT_EQ(seen, DevConsole::Args{"animals"});
  ASSERT_GE(console.Lines().size(), 3u);
  // The last three lines are the echoed command, "done" and "second line".
  EXPECT_EQ(console.Lines()[console.Lines().size() - 3], "> complete animals");
  EXPECT_EQ(console.Lines().back(), "second line");

  const std::pair<std::string, std::string> failures[] = {
      {"complete", "complete wants a target"},
      {"fly away", "unknown command \"fly\"; help lists the commands"},
      {"compare", "the command failed: boom"},
      {"help nothing", "no command \"nothing\"; help lists them"},
      {std::string(DevConsole::kMaxLineLength + 1, 'x'), "the line is longer than 1000 characters"},
  };
  for (const auto& [line, why] : failures) {
    // The version must grow on failures too, since the error line changes the output.
    const std::size_t before = console.Version();
    EXPECT_FALSE(console.Execute(line)) << line;
    EXPECT_EQ(console.LastError(), why);
    EXPECT_EQ(console.Lines().back(), "error: " + why);
    EXPECT_EQ(console.LastError().find('\n'), std::string::npos);
    EXPECT_GT(console.Version(), before);
  }
  std::string error;
  // Script lines hand the reason back through the parameter, without the "error: " prefix used in
  // the output.
  EXPECT_FALSE(console.RunScriptLine("complete", error));
  EXPECT_EQ(error, "complete wants a target");
  EXPECT_TRUE(console.RunScriptLine("help complete", error));
  EXPECT_EQ(console.Lines().back(), "complete TARGET - completes");
}

TEST_F(DevConsoleTest, HistoryStepsBackAndForthAndKeepsTheTypedLine) {
  console.Execute("complete a");
  console.Execute("complete b");
  console.Execute("complete b");  // a repeat is kept once
  console.Execute("   ");         // blank lines are not kept
  EXPECT_EQ(console.History().size(), 2u);
  // The first step back saves the unfinished text, and later arguments are ignored. Stepping
  // forward past the newest entry returns that saved text and then stays there.
  EXPECT_EQ(console.Older("comp"), "complete b");
  EXPECT_EQ(console.Older("ignored"), "complete a");
  EXPECT_EQ(console.Older("ignored"), "complete a");  // stays at the oldest
  EXPECT_EQ(console.Newer(), "complete b");
  EXPECT_EQ(console.Newer(), "comp");
  EXPECT_EQ(console.Newer(), "comp");
}

TEST_F(DevConsoleTest, TabCompletesCommandNames) {
  EXPECT_EQ(console.Complete("he"), "help ");
  // With several matches the text grows only to their common prefix, here no further than what was
  // typed, and the candidates are printed in alphabetical order.
  EXPECT_EQ(console.Complete("comp"), "comp");  // complete and compare share "comp"
  EXPECT_EQ(console.Lines().back(), "compare  complete");
  EXPECT_EQ(console.Complete("compl"), "complete ");
  EXPECT_EQ(console.Complete("cl"), "clear ");
  EXPECT_EQ(console.Complete("zz"), "zz");
  EXPECT_EQ(console.Complete("complete ani"), "complete ani");  // only the name is completed
}

TEST_F(DevConsoleTest, OutputKeepsTheNewestLines) {
  // The numbers run from 0 to kMaxLines + 9, so the ten oldest lines have to be dropped.
  for (std::size_t i = 0; i < DevConsole::kMaxLines + 10; ++i) console.Print("line " + std::to_string(i), false);
  EXPECT_EQ(console.Lines().size(), DevConsole::kMaxLines);
  EXPECT_EQ(console.Lines().back(), "line " + std::to_string(DevConsole::kMaxLines + 9));
  EXPECT_TRUE(console.Execute("clear"));
  // The echo of the clear command itself is wiped as well.
  EXPECT_TRUE(console.Lines().empty());
}

}  // namespace
}  // namespace game
