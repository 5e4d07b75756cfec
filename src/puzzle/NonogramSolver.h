#pragma once
// Solves a nonogram from its clues alone and tells whether the solution is unique: line solving to a
// fixed point, probing single cells for contradictions, then search; it stops at the second solution.
#include <cstdint>
#include <string>
#include <vector>

namespace game {

class LevelRuntimeData;

struct NonogramClues {
  int width = 0;
  int height = 0;
  std::vector<std::vector<int>> rows;     // run lengths per row, top to bottom
  std::vector<std::vector<int>> columns;  // run lengths per column, left to right

  static NonogramClues FromRuntimeData(const LevelRuntimeData& level);
  // From text rows of '#' (filled) and any other character (empty); all rows as wide as the first.
  static NonogramClues FromText(const std::vector<std::string>& picture);
  // Empty when the clues can describe a grid: line counts match the size, runs are positive and fit
  // their line, rows and columns fill the same number of cells. Otherwise the reason.
  std::string Problem() const;
};

enum class SolveOutcome {
  NoSolution,
  Unique,
  Multiple,
  GaveUp,  // the search budget ran out before uniqueness was decided
};

const char* SolveOutcomeName(SolveOutcome outcome);

struct SolverOptions {
  int maxSolutions = 2;  // stop after this many (2 decides uniqueness)
  bool probing = true;   // try single cells both ways before branching
  std::int64_t maxNodes = 1'000'000;  // search nodes before giving up
};

struct SolveResult {
  SolveOutcome outcome = SolveOutcome::NoSolution;
  std::vector<std::vector<std::string>> solutions;  // up to maxSolutions, as text rows of '#' and '.'
  std::int64_t nodes = 0;     // search nodes visited (1 when line logic and probing sufficed)
  bool lineSolved = false;    // the first pass of line solving alone fixed every cell
};

SolveResult SolveNonogram(const NonogramClues& clues, const SolverOptions& options = {});

// Number of cells in which two text solutions differ, and the first such cell (x, y) or (-1, -1).
struct SolutionDifference {
  int cells = 0;
  int firstX = -1;
  int firstY = -1;
};
SolutionDifference CompareSolutions(const std::vector<std::string>& a, const std::vector<std::string>& b);

}  // namespace game
