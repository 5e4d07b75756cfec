// The content tool as CI runs it: exit status and report of `check`, and the text commands.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "../../app/levels/sheet.h"
#include "platform/Pictures.h"

namespace {

namespace fs = std::filesystem;

// The tool comes from the build tree and the fixtures from the source tree, so the build has to
// define both macros for this file to compile.
const fs::path kTool = fs::path(TESSEL_BINARY_DIR) / "tessel-levels";
const fs::path kFixtures = fs::path(TESSEL_SOURCE_DIR) / "tests/puzzle/fixtures";

// A status of -1 lies outside the range of exit codes, so a pipe that did not open, or a shell
// ended by a signal, cannot pass for the 0, 1 or 2 a test expects.
struct Run {
  int status = -1;
  std::string out;
};

Run Shell(const std::string& command) {
  Run run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  // fgets hands over at most 4095 characters at a time. A longer line arrives in pieces and is
  // joined again in out.
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) run.out += buffer.data();
  // The pipe has been read to its end by now; closing it earlier could kill the command in the
  // middle of a write. pclose waits for the command and returns a wait status, not the exit code,
  // which the macros below take out of it.
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

// Only stdout is captured, since stderr is dropped here. The arguments go to the shell as they
// are, so a caller has to quote any path it puts into them.
Run Tool(const std::string& arguments) { return Shell("'" + kTool.string() + "' " + arguments + " 2>/dev/null"); }

// The trailing space lets a command name follow directly.
std::string Assets(const char* fixture) { return "--assets '" + (kFixtures / fixture).string() + "' "; }

class LevelsToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so a build without the tool shows
    // skipped tests instead of failed ones.
    if (!fs::exists(kTool)) GTEST_SKIP() << "tessel-levels is not built";
  }
};

TEST_F(LevelsToolTest, CheckPassesOnGoodContent) {
  const auto run = Tool(Assets("good") + "check");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("Level validator completed - 6 levels\n"), std::string::npos);  // both count every pack
  EXPECT_NE(run.out.find("6 levels checked, 0 problems\n"), std::string::npos);
  EXPECT_EQ(run.out.find("[Validator]"), std::string::npos);
}

TEST_F(LevelsToolTest, CheckFailsOnMissingOrAmbiguousContent) {
  const auto run = Tool(Assets("bad") + "check");
  EXPECT_EQ(run.status, 1);
  // A leading newline ties the text to the start of a line, and a closing one to its end;
  // "four-leaf: missing" has no closing newline and so matches a prefix of its line. The order of
  // the lines is not checked.
  for (const char* line : {
           "[Validator] Missing Sprites:\nMissing sprite in Refs: no-such-picture\nMissing sprite in Refs: unknown\n",
           "[Validator] Missing Facts:\nheart - Missing fact title\nheart - Missing fact description\n",
           "Level validator completed - 7 levels\n",
           "\ndiagonal: ambiguous: a second solution differs in 4 cells, first at (0, 0)\n",
           "\nghost: no picture\n",
           "\nfour-leaf: missing",
           "\ndiagonal: needs search: 4 cells stay open after line passes and probes; a teaching level must be "
           "solvable line by line\n",
           "\nblank: the pack's final level is not its hardest: 4, heart grades 9\n",
           "7 levels checked, 12 problems\n",
       }) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n--- in ---\n" << run.out;
  }
}

TEST_F(LevelsToolTest, CluesSolveAndExport) {
  const auto clues = Tool(Assets("good") + "clues fish");
  EXPECT_EQ(clues.status, 0);
  // rfind with position 0 can only match at the start, which makes this a prefix test. The size is
  // width first: 10x5 is followed by five row clues, then by the columns.
  EXPECT_EQ(clues.out.rfind("10x5\nrows:\n2\n4 2\n10\n4 2\n2\ncolumns:\n1\n3\n5\n", 0), 0u) << clues.out;
  const auto solve = Tool(Assets("good") + "solve heart");
  EXPECT_EQ(solve.out, ".#.#.\n#####\n#####\n.###.\n..#..\nunique (line solving alone)\n");
  const auto exported = Tool(Assets("good") + "export-json");
  EXPECT_EQ(exported.status, 0);
  EXPECT_EQ(exported.out.front(), '{');  // log lines stay off stdout
  EXPECT_NE(exported.out.find("\"evo-bird-2\""), std::string::npos);
}

TEST_F(LevelsToolTest, CheckFailsEachDifficultyRule) {
  const auto run = Tool(Assets("rules") + "check");
  EXPECT_EQ(run.status, 1);
  // heart-2 falls from 14 to 9, a drop of 5 where 3 is tolerated. Several faults of one level
  // share a line, joined by "; ", and are not counted singly: the three lines here name six
  // faults, while the total is 4.
  for (const char* line : {
           "Level validator completed - 8 levels\n",
           "\nprobe: a teaching level must be solvable line by line; a teaching level is at most 5 cells a side; "
           "a teaching level has at most 2 runs in a clue, this one 3\n",
           "\nheart-2: out of difficulty order: 9 after probe-2 at 14 (tolerance 3); the pack's final level is not its "
           "hardest: 9, probe-2 grades 14\n",
           "\ndiagonal: needs search: 4 cells stay open after line passes and probes\n",
           "8 levels checked, 4 problems\n",
       }) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n--- in ---\n" << run.out;
  }
  // The third pack's own tolerance lets its heart follow the probed level.
  EXPECT_EQ(run.out.find("heart-3:"), std::string::npos) << run.out;
}

TEST_F(LevelsToolTest, ListAndGrade) {
  const auto list = Tool(Assets("good") + "list");
  EXPECT_EQ(list.status, 0);
  // Tabs separate the fields, and the title "Heart, red" itself holds a comma. The prefix stops
  // after fish's title, so its remaining field is left open.
  EXPECT_EQ(list.out.rfind("heart\tbasics\t5x5\tHeart, red\t9\nfish\tbasics\t10x5\tFish\t", 0), 0u) << list.out;
  const auto one = Tool(Assets("rules") + "grade probe");
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(one.out, "probe\tfirst\t6x6\tdifficulty 14\tline-solvable no\tpasses 1\tprobes 1\tsearch no\n");
  const auto all = Tool(Assets("rules") + "grade");
  EXPECT_EQ(all.status, 1);  // the diagonal needs search
  EXPECT_NE(all.out.find("diagonal\tthird\t2x2\tdifficulty 1002\tline-solvable no\tpasses 0\tprobes 0\tsearch yes\n"),
            std::string::npos)
      << all.out;
  EXPECT_EQ(Tool(Assets("good") + "grade no-such-level").status, 1);
}

TEST_F(LevelsToolTest, ContactSheet) {
  const fs::path out = fs::path(TESSEL_BINARY_DIR) / "levels-sheet-test.png";
  // A picture left by an earlier run would otherwise satisfy the checks even if the command wrote
  // nothing.
  fs::remove(out);
  const auto run = Tool(Assets("good") + "sheet '" + out.string() + "' --pack basics");
  ASSERT_EQ(run.status, 0) << run.out;
  const auto sheet = platform::LoadPicture(out);
  ASSERT_TRUE(sheet);
  // Two levels side by side: one row of tiles with their label strip.
  EXPECT_EQ(sheet->width, 2 * levels::kSheetTile);
  EXPECT_EQ(sheet->height, levels::kSheetTile + levels::kSheetLabel);
  // The heart's cells are 36 pixels: (1, 0) is red, (0, 0) empty and shown as the checkerboard.
  auto at = [&](int x, int y) { return sheet->PixelFromBottom(x, sheet->height - 1 - y); };
  // The tile less a margin on both sides, shared among the heart's 5 columns.
  const int cell = (levels::kSheetTile - 2 * levels::kSheetMargin) / 5;
  // Samples are taken at cell centres, away from the edges: with 36-pixel cells, (1, 0) is read 54
  // pixels right of the margin and 18 below it. The lambda flips y because PixelFromBottom counts
  // rows upwards.
  const auto red = at(levels::kSheetMargin + cell + cell / 2, levels::kSheetMargin + cell / 2);
  EXPECT_NEAR(red.r, 220 / 255.f, 0.01f);
  EXPECT_NEAR(red.g, 40 / 255.f, 0.01f);
  const auto empty = at(levels::kSheetMargin + cell / 2, levels::kSheetMargin + cell / 2);
  EXPECT_NEAR(empty.r, levels::kSheetEmptyB.r / 255.f, 0.01f);
  EXPECT_EQ(Tool(Assets("good") + "sheet '" + out.string() + "' --pack no-such-pack").status, 1);
  EXPECT_EQ(Tool(Assets("good") + "sheet").status, 2);
}

// Only render and sheet draw: the other commands must start without SDL's libraries (and the dozens
// they bring), neither linked nor loaded on the way.
TEST_F(LevelsToolTest, TextCommandsLoadNoSdl) {
  // The dynamic section names only the libraries linked in; one opened while running shows up in
  // the loader's report further down.
  const auto needed = Shell("readelf -d '" + kTool.string() + "'");
  // Without this, a readelf that is missing or fails would give empty output, and the search for
  // libSDL would pass without having looked at anything.
  ASSERT_NE(needed.out.find("(NEEDED)"), std::string::npos) << needed.out;
  EXPECT_EQ(needed.out.find("libSDL"), std::string::npos) << needed.out;
  const fs::path clues = fs::path(TESSEL_BINARY_DIR) / "levels-no-sdl-test.non";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the tool reads it.
  std::ofstream(clues) << "width 3\nheight 3\nrows\n1\n3\n1\ncolumns\n1\n3\n1\n";
  for (const std::string& command : {std::string("solve heart"), "solve --clues '" + clues.string() + "'"}) {
    // LD_DEBUG=libs makes the loader report on stderr each library it looks for. The order of the
    // redirections matters: stderr is pointed at the pipe first, and only then is stdout dropped.
    // The other way round both would be lost.
    const auto loaded =
        Shell("LD_DEBUG=libs '" + kTool.string() + "' " + Assets("good") + command + " 2>&1 >/dev/null");
    EXPECT_EQ(loaded.status, 0) << command << "\n" << loaded.out;
    ASSERT_NE(loaded.out.find("calling init"), std::string::npos) << loaded.out;  // the loader did report
    EXPECT_EQ(loaded.out.find("libSDL"), std::string::npos) << command << "\n" << loaded.out;
  }
}

// render and sheet run tessel-levels-render from the tool's own folder, arguments and all.
TEST_F(LevelsToolTest, DrawingCommandsRunTheRenderProgramBesideTheTool) {
  const fs::path out = fs::path(TESSEL_BINARY_DIR) / "levels-render-test.png";
  fs::remove(out);
  const auto run = Tool(Assets("good") + "render heart '" + out.string() + "' --state solved --screen 720x1280");
  ASSERT_EQ(run.status, 0) << run.out;
  const auto picture = platform::LoadPicture(out);
  ASSERT_TRUE(picture);
  // The size given to --screen comes back in the picture, which shows that the options reached the
  // other program.
  EXPECT_EQ(picture->width, 720);
  EXPECT_EQ(picture->height, 1280);
  // Without it beside the tool the command fails and says why, instead of doing nothing.
  const fs::path alone = fs::path(TESSEL_BINARY_DIR) / "levels-tool-alone";
  fs::create_directories(alone);
  // Overwriting lets the test run again in the same build folder and keeps the copy in step with
  // the tool just built.
  fs::copy_file(kTool, alone / "tessel-levels", fs::copy_options::overwrite_existing);
  // Shell is used directly because Tool would start the tool in the build folder, and would drop
  // stderr as well.
  const auto missing = Shell("'" + (alone / "tessel-levels").string() + "' " + Assets("good") + "render heart '" +
                             out.string() + "' 2>&1");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("cannot run " + (alone / "tessel-levels-render").string()), std::string::npos)
      << missing.out;
}

// Status 1 answers a well-formed command that names something that is not there, status 2 a
// command line that is itself wrong: a missing argument or an unknown command.
TEST_F(LevelsToolTest, BadArgumentsAndUnknownLevels) {
  EXPECT_EQ(Tool(Assets("good") + "solve no-such-level").status, 1);
  EXPECT_EQ(Tool(Assets("good") + "clues").status, 2);
  EXPECT_EQ(Tool("frobnicate").status, 2);
  EXPECT_EQ(Tool("--assets /nonexistent check").status, 1);
}

}  // namespace
