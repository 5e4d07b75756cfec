// `tessel-levels solve --clues FILE`, as a designer and the benchmarks run it: the formats it reads,
// the outcome word, counting, budgets and the errors it gives.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const fs::path kTool = fs::path(TESSEL_BINARY_DIR) / "tessel-levels";

struct Run {
  int status = -1;
  std::string out;
};

// Runs the tool through the shell and waits for it to end. The arguments go into the command line
// as they are, so a path must come already quoted, as File() returns it. Standard error is folded
// into standard output, which lets a test look for an error message and an outcome word in the
// same string. The status stays -1 when the pipe can't be opened or the tool is ended by a signal.
Run Tool(const std::string& arguments) {
  Run run;
  const std::string command = "'" + kTool.string() + "' " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) run.out += buffer.data();
  const int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

class NonogramSolverToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kTool)) GTEST_SKIP() << "tessel-levels is not built";
    // The process id keeps test processes that run at the same time out of each other's folders.
    _dir = fs::temp_directory_path() / ("tessel-solve-" + std::to_string(::getpid()));
    fs::create_directories(_dir);
  }
  void TearDown() override { fs::remove_all(_dir); }

  std::string File(const std::string& name, const std::string& text) {
    const fs::path path = _dir / name;
    // The stream is a temporary, so it is closed and its text written out by the end of this
    // statement, before the tool opens the file.
    std::ofstream(path) << text;
    return "'" + path.string() + "'";
  }

  fs::path _dir;
};

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

TEST_F(NonogramSolverToolTest, ReadsEachFormatAndPrintsTheOutcomeFirst) {
  // The same 3 x 3 picture (".#." / "###" / ".#.") three ways.
  const std::string non = "title \"plus\"\nwidth 3\nheight 3\n\nrows\n1\n3\n1\n\ncolumns\n1\n3\n1\n";
  // This format has no headings: the size line alone tells that three of the six clues belong to
  // the rows and three to the columns.
  const std::string nin = "3 3\n1\n3\n1\n1\n3\n1\n";
  const std::string exported = "3x3\nrows:\n1\n3\n1\ncolumns:\n1\n3\n1\n";
  for (const auto& [name, text] :
       {std::pair{"plus.non", non}, std::pair{"plus.nin", nin}, std::pair{"plus.txt", exported}}) {
    SCOPED_TRACE(name);
    const auto run = Tool("solve --clues " + File(name, text));
    EXPECT_EQ(run.status, 0);
    // rfind with position 0 matches at the very start or not at all, so the outcome word and the
    // picture must come before the statistics and any message.
    EXPECT_EQ(run.out.rfind("unique\n.#.\n###\n.#.\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("line passes "), std::string::npos);
    EXPECT_NE(run.out.find("search no"), std::string::npos);
  }
}

TEST_F(NonogramSolverToolTest, MultipleContradictionAndCounting) {
  const auto diagonal = File("diagonal.non", "width 2\nheight 2\nrows\n1\n1\ncolumns\n1\n1\n");
  const auto two = Tool("solve --clues " + diagonal);
  EXPECT_EQ(two.status, 0);
  EXPECT_EQ(two.out.rfind("multiple\n", 0), 0u) << two.out;
  EXPECT_NE(two.out.find("#.\n.#\n"), std::string::npos);
  EXPECT_NE(two.out.find(".#\n#.\n"), std::string::npos);
  // One cell in each of three rows and columns: 3! placements.
  const auto perm = File("perm.non", "width 3\nheight 3\nrows\n1\n1\n1\ncolumns\n1\n1\n1\n");
  const auto all = Tool("solve --clues " + perm + " --all");
  EXPECT_NE(all.out.find("solutions: 6\n"), std::string::npos) << all.out;
  // Both directions add up to 2 cells, so the totals give nothing away. The clash is in the cells:
  // "1 1" in a width of 3 forces "#.#", which fills column 2 although its clue is 0. A
  // contradiction is an answer, hence exit status 0.
  const auto none = Tool("solve --clues " + File("none.non", "width 3\nheight 3\nrows\n1 1\n0\n0\ncolumns\n1\n1\n0\n"));
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(FirstLine(none.out), "contradiction");
}

TEST_F(NonogramSolverToolTest, BudgetsAndBadInput) {
  // A clue of 1 in a line of 4 settles no cell by itself and there are 4! = 24 solutions, so a
  // budget of one node runs out before the outcome is known.
  const auto perm = File("perm.non", "width 4\nheight 4\nrows\n1\n1\n1\n1\ncolumns\n1\n1\n1\n1\n");
  const auto budget = Tool("solve --clues " + perm + " --max-nodes 1");
  EXPECT_EQ(budget.status, 3);
  EXPECT_EQ(FirstLine(budget.out), "undecided");
  EXPECT_EQ(Tool("solve --clues " + perm + " --time-limit 30").status, 0);
  // A budget that is not a number gives status 2, apart from the 1 of an unusable clue file and
  // the 3 of a spent budget.
  EXPECT_EQ(Tool("solve --clues " + perm + " --max-nodes many").status, 2);

  const auto colour = Tool("solve --clues " + File("colour.non",
                                                   "width 2\nheight 1\ncolor a red\ncolor b blue\n"
                                                   "rows\n1a,1b\ncolumns\n1a\n1b\n"));
  EXPECT_EQ(colour.status, 1);
  EXPECT_NE(colour.out.find("two-colour puzzles are not supported"), std::string::npos) << colour.out;
  // The rows ask for 2 + 0 = 2 cells and the columns for 1 + 0 = 1.
  const auto uneven = Tool("solve --clues " + File("uneven.non", "width 2\nheight 2\nrows\n2\n0\ncolumns\n1\n0\n"));
  EXPECT_EQ(uneven.status, 1);
  EXPECT_NE(uneven.out.find("rows and columns fill different numbers of cells"), std::string::npos);
  // Quoted by hand because File() would create the file that has to be missing.
  EXPECT_EQ(Tool("solve --clues '" + (_dir / "missing.non").string() + "'").status, 1);
  EXPECT_EQ(Tool("solve --clues " + File("junk.txt", "3x3\nrows:\n1\n")).status, 1);
}

}  // namespace
