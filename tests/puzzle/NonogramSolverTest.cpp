/*
 * Checks what SolveNonogram concludes about a set of clues: one solution, several, none, or a
 * budget that ran out. Most clues are derived from a picture, so a solution is known to exist, and
 * the solutions returned are turned back into clues to confirm that they satisfy the question. The
 * main cases run with and without probing, which may change the way to the answer but not the
 * answer. The clue file readers are tested as well, since the public puzzles come in through them.
 */
#include "puzzle/NonogramSolver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "puzzle/ClueFiles.h"
#include "puzzle/LevelRuntimeData.h"
#include "puzzle/TextPicture.h"

namespace game {
namespace {

using Picture = std::vector<std::string>;

// Equal clues do not mean equal pictures: "#." over ".#" and its mirror image have the same ones.
bool SameClues(const NonogramClues& a, const NonogramClues& b) {
  return a.width == b.width && a.height == b.height && a.rows == b.rows && a.columns == b.columns;
}

struct TextCase {
  const char* name;
  Picture picture;
  SolveOutcome outcome;
};

TEST(NonogramSolverTest, DecidesUniquenessOfSmallPictures) {
  const TextCase cases[] = {
      {"heart", {".#.#.", "#####", "#####", ".###.", "..#.."}, SolveOutcome::Unique},
      {"single cell", {"#"}, SolveOutcome::Unique},
      {"full", {"###", "###"}, SolveOutcome::Unique},
      {"blank", {"...", "..."}, SolveOutcome::Unique},
      {"needs search", {"..#..#", "....##", "...##.", ".#....", "#.##..", "#.#..#"}, SolveOutcome::Unique},
      {"two diagonals", {"#..#.", ".#..#", "#.#..", ".#.#.", "..#.#"}, SolveOutcome::Multiple},
      {"diagonal", {"#.", ".#"}, SolveOutcome::Multiple},
      {"swappable square", {"##...", "#.#..", ".#.#.", "..#.#", "...##"}, SolveOutcome::Multiple},
      {"scattered", {"#...#", ".....", "..#..", ".....", "#...#"}, SolveOutcome::Multiple},
      {"wide and flat", {"##.##.#.###", "#.#.#.#.#.#"}, SolveOutcome::Unique},
  };
  for (const auto& c : cases) {
    const auto clues = NonogramClues::FromText(c.picture);
    for (bool probing : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (probing ? " with probing" : " without probing"));
      const auto result = SolveNonogram(clues, {.probing = probing});
      EXPECT_EQ(result.outcome, c.outcome) << SolveOutcomeName(result.outcome);
      // Every solution reported must satisfy the clues; a unique one is the picture.
      for (const auto& solution : result.solutions) {
        EXPECT_TRUE(SameClues(NonogramClues::FromText(solution), clues));
      }
      if (c.outcome == SolveOutcome::Unique) {
        // Makes sure this picture really goes beyond line solving. The name is wrapped in a string
        // because comparing two char pointers would compare addresses.
        if (std::string(c.name) == "needs search") {
          EXPECT_FALSE(result.lineSolved);
        }
        ASSERT_EQ(result.solutions.size(), 1u);
        EXPECT_EQ(CompareSolutions(result.solutions[0], c.picture).cells, 0);
      }
      if (c.outcome == SolveOutcome::Multiple) {
        // Two solutions are enough to disprove uniqueness, and by default no more come back:
        // "scattered" has five, yet two are reported.
        ASSERT_EQ(result.solutions.size(), 2u);
        EXPECT_GT(CompareSolutions(result.solutions[0], result.solutions[1]).cells, 0);
      }
    }
  }
}

TEST(NonogramSolverTest, ContradictoryCluesHaveNoSolution) {
  NonogramClues clues;
  clues.width = clues.height = 3;
  clues.rows = {{1, 1}, {}, {}};   // needs the right column
  clues.columns = {{1}, {1}, {}};  // which must stay empty
  // Rows and columns both add up to 2 cells and each run fits its line, so Problem has nothing to
  // object to and the clash is left for the solver to find.
  ASSERT_EQ(clues.Problem(), "");
  const auto result = SolveNonogram(clues);
  EXPECT_EQ(result.outcome, SolveOutcome::NoSolution);
  EXPECT_TRUE(result.solutions.empty());
}

TEST(NonogramSolverTest, MalformedCluesAreRejectedBeforeSolving) {
  auto clues = NonogramClues::FromText({"##", ".#"});
  EXPECT_EQ(clues.Problem(), "");
  auto tooLong = clues;
  tooLong.rows[0] = {3};
  // The rows now hold 2 cells in all and the columns still 3.
  auto uneven = clues;
  uneven.rows[1] = {};
  // A line without runs is an empty list; a run of length 0 is malformed.
  auto zero = clues;
  zero.columns[0] = {0};
  // The width still says two columns, but only one clue is left.
  auto missing = clues;
  missing.columns.pop_back();
  for (const auto* bad : {&tooLong, &uneven, &zero, &missing}) {
    EXPECT_NE(bad->Problem(), "");
    // The outcome is the same as for contradictory clues, so only Problem tells the two apart.
    EXPECT_EQ(SolveNonogram(*bad).outcome, SolveOutcome::NoSolution);
  }
}

TEST(NonogramSolverTest, GivesUpWhenTheBudgetRunsOut) {
  const auto clues = NonogramClues::FromText({"#...#", ".....", "..#..", ".....", "#...#"});
  const auto result = SolveNonogram(clues, {.probing = false, .maxNodes = 1});
  EXPECT_EQ(result.outcome, SolveOutcome::GaveUp);
  // Stopping at one solution is enough to tell solvable from contradictory.
  const auto one = SolveNonogram(clues, {.maxSolutions = 1});
  // With a limit of one, Unique says no more than that a solution was found: the same picture is
  // Multiple as "scattered" in the table above.
  EXPECT_EQ(one.outcome, SolveOutcome::Unique);
  EXPECT_EQ(one.solutions.size(), 1u);
}

TEST(NonogramSolverTest, CluesFromTheLevelModelMatchCluesFromText) {
  const Picture picture{"rg.b", "....", ".rr."};
  const LevelRuntimeData level(test::TextPicture(picture));
  const auto clues = NonogramClues::FromRuntimeData(level);
  // Touching cells of different colours form one run: "rg.b" reads as 2 1, just like "##.#".
  EXPECT_EQ(clues.rows, (std::vector<std::vector<int>>{{2, 1}, {}, {2}}));
  EXPECT_EQ(clues.columns, (std::vector<std::vector<int>>{{1}, {1, 1}, {1}, {1}}));
  std::vector<std::string> hashes{"##.#", "....", ".##."};
  EXPECT_TRUE(SameClues(clues, NonogramClues::FromText(hashes)));
}

TEST(ClueFilesTest, EmptyLinesAndZerosAreLinesWithoutRuns) {
  // A 3 x 3 board whose middle row and last column are empty, written both ways in each format.
  const auto nin = ReadNinClues("3 3\n2\n\n1 1\n1\n2\n0\n");
  // The blank line before "columns" only separates, because all three rows have been read by then.
  // The blank line at the end is the clue of the third column.
  const auto non = ReadNonClues("title \"t\"\nwidth 3\nheight 3\n\nrows\n2\n0\n1,1\n\ncolumns\n1\n2\n\n");
  NonogramClues want;
  want.width = want.height = 3;
  want.rows = {{2}, {}, {1, 1}};
  want.columns = {{1}, {2}, {}};
  ASSERT_TRUE(nin && non);
  EXPECT_TRUE(SameClues(*nin, want));
  EXPECT_TRUE(SameClues(*non, want));
  // Broken input yields an empty result: a size that is no number, a negative run, a missing
  // section.
  EXPECT_FALSE(ReadNinClues("3 x\n"));
  EXPECT_FALSE(ReadNinClues("2 2\n1\n-1\n"));
  EXPECT_FALSE(ReadNonClues("width 2\nheight 2\nrows\n1\n1\n"));  // no columns section
}

// Public puzzles with solution counts checked by another solver.
TEST(NonogramSolverTest, AgreesWithKnownSolutionCountsOfPublicPuzzles) {
  const std::filesystem::path dir = TESSEL_TEST_PUZZLES_DIR;
  std::ifstream answers(dir / "answers.csv");
  // The puzzles are optional, so a checkout without them skips this test and does not fail.
  if (!answers) GTEST_SKIP() << "no public puzzles at " << dir;
  std::string line;
  std::getline(answers, line);  // header
  int checked = 0, several = 0;
  while (std::getline(answers, line)) {
    std::stringstream fields(line);
    std::string file, width, height, count;
    std::getline(fields, file, ',');
    std::getline(fields, width, ',');
    std::getline(fields, height, ',');
    std::getline(fields, count, ',');
    SCOPED_TRACE(file);
    const auto clues = ReadClueFile(dir / file);
    ASSERT_TRUE(clues);
    EXPECT_EQ(std::to_string(clues->width), width);
    EXPECT_EQ(std::to_string(clues->height), height);
    ASSERT_EQ(clues->Problem(), "");
    // Any count other than "one" is taken to mean several solutions.
    const SolveOutcome expected = count == "one" ? SolveOutcome::Unique : SolveOutcome::Multiple;
    for (bool probing : {true, false}) {
      const auto result = SolveNonogram(*clues, {.probing = probing});
      EXPECT_EQ(result.outcome, expected) << (probing ? "with" : "without") << " probing";
      for (const auto& solution : result.solutions) EXPECT_TRUE(SameClues(NonogramClues::FromText(solution), *clues));
    }
    ++checked;
    several += count != "one";
  }
  // Guards against an answers file that is cut short, which would otherwise pass with few puzzles
  // or none.
  EXPECT_GT(checked, 150);
  EXPECT_EQ(several, 4);
}

}  // namespace
}  // namespace game
