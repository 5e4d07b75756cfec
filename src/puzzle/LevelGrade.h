#pragma once
// How hard a level is for a player who reasons, measured with line solving alone: settle every row
// and column until nothing changes, then try single unknown cells both ways (each with line passes)
// and keep what a contradiction or both outcomes force. A level that is still open after that needs a
// guess. Independent of the uniqueness solver: this only measures the reasoning a player needs.
#include <string>
#include <vector>

namespace game {

class LevelRuntimeData;

struct LevelGrade {
  int width = 0;
  int height = 0;
  int linePasses = 0;          // sweeps over all rows and columns that settled at least one cell
  int probes = 0;              // single-cell probes that settled something
  bool lineSolvable = false;   // solved by line passes alone
  bool needsSearch = false;    // still open after line passes and probing: a player would guess
  bool contradiction = false;  // the clues have no solution
  int unknownCells = 0;        // cells left open at the end
  int maxRuns = 0;             // most runs in one clue line
  std::vector<int> openCells;  // y * width + x of the cells left open, for the designer to fix

  // One figure to order levels by: board size, line passes and probes, with a large step for
  // levels that need search so they always sort last.
  int Difficulty() const;
  // "line 4 passes", "probes 3 (7 passes)", "search (12 open)".
  std::string Summary() const;
};

using Runs = std::vector<std::vector<int>>;

LevelGrade GradeClues(const Runs& rows, const Runs& columns);
LevelGrade GradeLevel(const LevelRuntimeData& level);
// Rows of '#' (filled) and anything else (empty), all as wide as the first.
LevelGrade GradePicture(const std::vector<std::string>& picture);

}  // namespace game
