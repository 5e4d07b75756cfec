#pragma once
// The clue questions of one line, answered in one place for the rules, the solver and the clue views:
// is a run or the whole line finished, do the runs still fit what the player has put down, and the
// placement tables the solver settles cells with. Answers are plain facts; views choose their looks.
#include <cstdint>
#include <span>
#include <vector>

#include "puzzle/CellState.h"
#include "puzzle/HintData.h"

namespace game {

class LevelRuntimeData;
class UserGameData;

// Row y or column x of a cellStates grid (outer index = row).
class GridLine {
 public:
  using Grid = std::vector<std::vector<CellState>>;
  GridLine(const Grid& grid, bool vertical, int index) : _grid(&grid), _vertical(vertical), _index(index) {}
  int Length() const;
  CellState At(int i) const { return _vertical ? (*_grid)[i][_index] : (*_grid)[_index][i]; }

 private:
  const Grid* _grid;
  bool _vertical;
  int _index;
};

// Where runs can lie in a line of known and unknown cells. Tables: fwd[j][i] — runs 0..j-1 fit into
// cells [0, i); bwd[j][i] — runs j..k-1 fit into [i, n). Scratch space is kept between calls, so a
// warm instance never allocates.
class LineFit {
 public:
  enum : std::uint8_t { kUnknown = 0, kFilled = 1, kEmpty = 2 };

  // Whether some placement of the runs, in order and at least one cell apart, covers every kFilled
  // cell and no kEmpty one.
  bool Fits(std::span<const int> runs, const std::uint8_t* cells, int n);
  // Fits, then settles the kUnknown cells every placement agrees on. False when nothing fits.
  bool Settle(std::span<const int> runs, std::uint8_t* cells, int n);

 private:
  void Windows(std::span<const int> runs, int n);
  bool Forward(std::span<const int> runs, const std::uint8_t* cells, int n);

  std::vector<int> _filledBefore, _emptyBefore, _cover;
  std::vector<int> _lo, _hi, _bwdLo, _bwdHi;  // per run: the table columns worth computing
  std::vector<std::uint8_t> _fwd, _bwd, _clear;
};

class LineRules {
 public:
  // ---- finished
  // Every cell of the run's solution position is Filled (false for a run outside the line).
  static bool IsRunFilled(const GridLine& line, const HintData& run);
  // Bit k of finishedRuns set when run k is filled (only the first 64 runs are reported); lineDone
  // when every run is (a line without runs is done at once).
  struct Progress {
    std::uint64_t finishedRuns = 0;
    bool lineDone = true;
  };
  static Progress CheckProgress(std::span<const HintData> runs, const GridLine& line);
  static bool IsLineDone(std::span<const HintData> runs, const GridLine& line);
  static bool IsRowCompleted(const LevelRuntimeData& level, const UserGameData& game, int y);
  static bool IsColumnCompleted(const LevelRuntimeData& level, const UserGameData& game, int x);

  // ---- paper mode: the blind fills of a line against its clue
  struct BlindCheck {
    bool matchesClue = true;  // the blind fills form exactly the clue's runs (also: no runs, no fills)
    bool fits = true;         // some placement of the clue still covers every blind fill
  };
  BlindCheck CheckBlindFills(std::span<const HintData> runs, const GridLine& line);

  // ---- still possible
  // Whether some placement of the runs, in order, at least one cell apart and inside [0, size), covers
  // every listed cell. A clue without runs covers nothing: false.
  bool CanCover(std::span<const HintData> runs, std::span<const int> cells, int size);
  static bool CanCoverOnce(std::span<const HintData> runs, std::span<const int> cells, int size);

  // ---- one given placement
  static bool IsInside(std::span<const HintData> runs, int i);
  // Every index lies inside some run.
  static bool CoversAll(std::span<const HintData> runs, std::span<const int> indices);

 private:
  void LoadLengths(std::span<const HintData> runs);

  // Scratch space kept between calls so refreshes during play do not allocate.
  LineFit _fit;
  std::vector<int> _lengths;
  std::vector<std::uint8_t> _cells;
};

}  // namespace game
