#pragma once
// Solves a nonogram from its clues alone and tells whether the solution is unique: line solving to a
// fixed point (cached line results, only the lines a change touched), probing every open cell both
// ways and keeping what a contradiction or both branches agree on, then search on the cell whose
// probes settled the most; states are restored from a trail. It stops at the second solution.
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
  int maxSolutions = 2;               // stop after this many (2 decides uniqueness)
  bool probing = true;                // try single cells both ways before branching
  std::int64_t maxNodes = 1'000'000;  // search nodes before giving up
  double timeLimitSeconds = 0;        // wall time before giving up; 0 for none
  int keepSolutions = -1;             // solutions kept as text (-1: all found); counting goes past them
};

// What a solve took, for grading a level's difficulty.
struct SolveStats {
  int linePasses = 0;                    // longest chain of line deductions before line logic first stalled
  std::int64_t lineSolves = 0;           // lines run through the placement tables
  std::int64_t lineCacheHits = 0;        // lines answered from earlier results
  std::int64_t probes = 0;               // single-cell trials (one per value tried)
  std::int64_t probeContradictions = 0;  // cells settled because one value failed
  std::int64_t probeAgreements = 0;      // cells settled because both values of a probe agreed on them
  bool searchNeeded = false;             // line logic and probing alone did not decide the board
  std::int64_t nodes = 0;                // search nodes, the root included
  int maxDepth = 0;                      // deepest guess
  double seconds = 0;
};

struct SolveResult {
  SolveOutcome outcome = SolveOutcome::NoSolution;
  std::vector<std::vector<std::string>> solutions;  // up to maxSolutions, as text rows of '#' and '.'
  std::int64_t solutionCount = 0;                   // solutions found, kept or not
  std::int64_t nodes = 0;                           // search nodes visited (1 when line logic and probing sufficed)
  bool lineSolved = false;                          // the first pass of line solving alone fixed every cell
  SolveStats stats;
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
