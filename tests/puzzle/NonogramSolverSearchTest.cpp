// The search side of the solver: exact solution counts against every picture of a small board,
// the figures it reports for grading, and its budgets.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "puzzle/NonogramSolver.h"

namespace game {
namespace {

std::vector<std::string> Picture(std::uint32_t bits, int w, int h) {
  std::vector<std::string> rows(h, std::string(w, '.'));
  for (int i = 0; i < w * h; ++i) {
    if ((bits >> i) & 1) rows[i / w][i % w] = '#';
  }
  return rows;
}

// Every 5 x 4 picture grouped by its clues gives each clue set's true number of solutions; the
// solver must count the same, by probing and by plain search, and report every solution it keeps.
TEST(NonogramSolverSearchTest, CountsMatchEveryPictureOfASmallBoard) {
  constexpr int w = 5, h = 4;
  std::map<std::pair<std::vector<std::vector<int>>, std::vector<std::vector<int>>>, int> counts;
  for (std::uint32_t bits = 0; bits < (1u << (w * h)); ++bits) {
    const auto clues = NonogramClues::FromText(Picture(bits, w, h));
    ++counts[{clues.rows, clues.columns}];
  }
  std::mt19937 rng(5);
  int several = 0, checked = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const auto picture = Picture(rng() & ((1u << (w * h)) - 1), w, h);
    const auto clues = NonogramClues::FromText(picture);
    const int expected = counts.at({clues.rows, clues.columns});
    for (bool probing : {true, false}) {
      SCOPED_TRACE("trial " + std::to_string(trial) + (probing ? " probing" : " plain"));
      SolverOptions options;
      options.maxSolutions = 1 << 30;
      options.probing = probing;
      const auto result = SolveNonogram(clues, options);
      ASSERT_EQ(result.solutionCount, expected);
      ASSERT_EQ(result.solutions.size(), static_cast<std::size_t>(expected));
      EXPECT_EQ(result.outcome, expected == 1 ? SolveOutcome::Unique : SolveOutcome::Multiple);
      for (const auto& s : result.solutions) {
        const auto again = NonogramClues::FromText(s);
        EXPECT_EQ(again.rows, clues.rows);
        EXPECT_EQ(again.columns, clues.columns);
      }
      for (std::size_t a = 0; a < result.solutions.size(); ++a) {
        for (std::size_t b = a + 1; b < result.solutions.size(); ++b) {
          EXPECT_GT(CompareSolutions(result.solutions[a], result.solutions[b]).cells, 0);
        }
      }
    }
    several += expected > 1;
    ++checked;
  }
  EXPECT_GT(several, 50);  // both kinds were drawn
  EXPECT_LT(several, checked - 50);
}

TEST(NonogramSolverSearchTest, CountingKeepsOnlyTheFirstSolutionsAsText) {
  // One cell in each of four rows and four columns: every permutation, 4! solutions.
  const auto clues = NonogramClues::FromText({"#....", ".#...", ".....", "...#.", "....#"});
  SolverOptions options;
  options.maxSolutions = 1 << 30;
  options.keepSolutions = 2;
  const auto all = SolveNonogram(clues, options);
  EXPECT_EQ(all.outcome, SolveOutcome::Multiple);
  EXPECT_EQ(all.solutionCount, 24);
  EXPECT_EQ(all.solutions.size(), 2u);
}

struct StatsCase {
  const char* name;
  std::vector<std::string> picture;
  bool lineSolved;
  bool searchNeeded;
};

// The figures a grade is made from: line logic alone, probing without a guess, and guesses.
TEST(NonogramSolverSearchTest, StatsTellHowMuchReasoningABoardTook) {
  const StatsCase cases[] = {
      {"heart", {".#.#.", "#####", "#####", ".###.", "..#.."}, true, false},
      {"needs probing", {"..#..#", "....##", "...##.", ".#....", "#.##..", "#.#..#"}, false, false},
      {"diagonal", {"#.", ".#"}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = SolveNonogram(NonogramClues::FromText(c.picture));
    const auto& s = result.stats;
    EXPECT_EQ(result.lineSolved, c.lineSolved);
    EXPECT_EQ(s.searchNeeded, c.searchNeeded);
    EXPECT_GE(s.linePasses, 1);
    EXPECT_GT(s.lineSolves, 0);
    EXPECT_EQ(s.nodes, result.nodes);
    EXPECT_EQ(s.probes > 0, !c.lineSolved);
    EXPECT_EQ(s.maxDepth > 0, c.searchNeeded);
    if (!c.lineSolved && !c.searchNeeded) {
      EXPECT_GT(s.probeContradictions + s.probeAgreements, 0);
    }
    EXPECT_GE(s.seconds, 0);
  }
  // A board whose lines settle one another in turn reports a longer chain than one settled at once.
  const auto full = SolveNonogram(NonogramClues::FromText({"#####", "#####", "#####"}));
  const auto triangle = SolveNonogram(NonogramClues::FromText({"#....", "##...", "###..", "####.", "#####"}));
  EXPECT_TRUE(full.lineSolved && triangle.lineSolved);
  EXPECT_GT(triangle.stats.linePasses, full.stats.linePasses);
}

TEST(NonogramSolverSearchTest, BudgetsLeaveTheBoardUndecided) {
  // Random 20 x 20 boards at half fill: nearly all need search; some need a great deal.
  std::mt19937 rng(3);
  std::vector<std::string> picture(20, std::string(20, '.'));
  for (auto& row : picture) {
    for (auto& cell : row) cell = (rng() >> 31) ? '#' : '.';
  }
  const auto clues = NonogramClues::FromText(picture);
  SolverOptions nodes;
  nodes.maxNodes = 1;
  nodes.probing = false;
  EXPECT_EQ(SolveNonogram(clues, nodes).outcome, SolveOutcome::GaveUp);
  SolverOptions time;
  time.timeLimitSeconds = 1e-9;
  const auto timed = SolveNonogram(clues, time);
  EXPECT_EQ(timed.outcome, SolveOutcome::GaveUp);
  EXPECT_TRUE(timed.solutions.empty());
  // Without budgets the same board is decided, and the picture is among its solutions.
  const auto full = SolveNonogram(clues);
  ASSERT_NE(full.outcome, SolveOutcome::GaveUp);
  ASSERT_NE(full.outcome, SolveOutcome::NoSolution);
}

}  // namespace
}  // namespace game
