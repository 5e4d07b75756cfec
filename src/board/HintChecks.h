#pragma once
// The clue-state decisions of the two clue strips, apart from any view so they can be tested with
// plain lines: which runs of a line are finished, whether the whole line is, and in paper mode whether
// the blind fills still fit the clue.
#include <cstdint>
#include <span>
#include <vector>

#include "puzzle/CellState.h"
#include "puzzle/HintData.h"

namespace game {

// Row y or column x of a cellStates grid (outer index = row).
class BoardLine {
 public:
  using Grid = std::vector<std::vector<CellState>>;
  BoardLine(const Grid& grid, bool vertical, int index) : _grid(&grid), _vertical(vertical), _index(index) {}
  int Length() const;
  CellState At(int i) const { return _vertical ? (*_grid)[i][_index] : (*_grid)[_index][i]; }

 private:
  const Grid* _grid;
  bool _vertical;
  int _index;
};

enum class HintUIState : std::int32_t { Normal = 0, Selecting = 1, Disable = 2, Wrong = 3 };

class HintChecks {
 public:
  // Every cell of the run's solution position is Filled.
  static bool IsRunFilled(const BoardLine& line, const HintData& run);

  // Normal mode: bit k of finishedRuns set when run k is filled (lines of more than 64 runs report
  // only the first 64); lineDone when every run is (a line without runs is done at once).
  struct NormalResult {
    std::uint64_t finishedRuns = 0;
    bool lineDone = true;
  };
  static NormalResult CheckNormal(std::span<const HintData> runs, const BoardLine& line);

  // Paper mode. textGreyed: whether the numbers are shown finished (absent for a line without runs).
  struct PaperResult {
    HintUIState state = HintUIState::Normal;
    bool hasTextState = false;
    bool textGreyed = false;
  };
  PaperResult CheckPaper(std::span<const HintData> runs, const BoardLine& line);

  // Whether some placement of the runs, in order, at least one cell apart and inside [0, size), covers
  // every listed cell. A clue without runs covers nothing: false.
  bool IsValid(std::span<const HintData> runs, std::span<const int> cells, int size);
  static bool IsValidOnce(std::span<const HintData> runs, std::span<const int> cells, int size);

 private:
  // Scratch space kept between calls so refreshes during play do not allocate.
  std::vector<int> _groups;
  std::vector<int> _cells;
  std::vector<std::uint8_t> _filled;
  std::vector<std::int8_t> _memo;
  std::vector<int> _nextFilled;
};

}  // namespace game
