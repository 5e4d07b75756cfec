// The content tool as CI runs it: exit status and report of `check`, and the text commands.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path kTool = fs::path(TESSEL_BINARY_DIR) / "tessel-levels";
const fs::path kFixtures = fs::path(TESSEL_SOURCE_DIR) / "tests/puzzle/fixtures";

struct Run {
  int status = -1;
  std::string out;
};

Run Tool(const std::string& arguments) {
  Run run;
  const std::string command = "'" + kTool.string() + "' " + arguments + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) run.out += buffer.data();
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

std::string Assets(const char* fixture) { return "--assets '" + (kFixtures / fixture).string() + "' "; }

class LevelsToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kTool)) GTEST_SKIP() << "tessel-levels is not built";
  }
};

TEST_F(LevelsToolTest, CheckPassesOnGoodContent) {
  const auto run = Tool(Assets("good") + "check");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Level validator completed - 5 levels\n"), std::string::npos);
  EXPECT_NE(run.out.find("6 levels checked, 0 problems\n"), std::string::npos);
  EXPECT_EQ(run.out.find("[Validator]"), std::string::npos);
}

TEST_F(LevelsToolTest, CheckFailsOnMissingOrAmbiguousContent) {
  const auto run = Tool(Assets("bad") + "check");
  EXPECT_EQ(run.status, 1);
  for (const char* line : {
           "[Validator] Missing Sprites:\nMissing sprite in Refs: no-such-picture\nMissing sprite in Refs: unknown\n",
           "[Validator] Missing Facts:\nheart - Missing fact title\nheart - Missing fact description\n",
           "Level validator completed - 7 levels\n",
           "\ndiagonal: ambiguous: a second solution differs in 4 cells, first at (0, 0)\n",
           "\nghost: no picture\n",
           "\nfour-leaf: missing",
           "7 levels checked, 10 problems\n",
       }) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n--- in ---\n" << run.out;
  }
}

TEST_F(LevelsToolTest, CluesSolveAndExport) {
  const auto clues = Tool(Assets("good") + "clues fish");
  EXPECT_EQ(clues.status, 0);
  EXPECT_EQ(clues.out.rfind("10x5\nrows:\n2\n4 2\n10\n4 2\n2\ncolumns:\n1\n3\n5\n", 0), 0u) << clues.out;
  const auto solve = Tool(Assets("good") + "solve heart");
  EXPECT_EQ(solve.out, ".#.#.\n#####\n#####\n.###.\n..#..\nunique (line solving alone)\n");
  const auto exported = Tool(Assets("good") + "export-json");
  EXPECT_EQ(exported.status, 0);
  EXPECT_EQ(exported.out.front(), '{');  // log lines stay off stdout
  EXPECT_NE(exported.out.find("\"evo-bird-2\""), std::string::npos);
}

TEST_F(LevelsToolTest, BadArgumentsAndUnknownLevels) {
  EXPECT_EQ(Tool(Assets("good") + "solve no-such-level").status, 1);
  EXPECT_EQ(Tool(Assets("good") + "clues").status, 2);
  EXPECT_EQ(Tool("frobnicate").status, 2);
  EXPECT_EQ(Tool("--assets /nonexistent check").status, 1);
}

}  // namespace
