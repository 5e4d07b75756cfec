#include "puzzle/NonogramSolver.h"

#include <algorithm>
#include <numeric>

#include "puzzle/LevelRuntimeData.h"
#include "puzzle/LineRules.h"

namespace game {
namespace {

constexpr std::uint8_t kUnknown = LineFit::kUnknown;
constexpr std::uint8_t kFilled = LineFit::kFilled;
constexpr std::uint8_t kEmpty = LineFit::kEmpty;

using Grid = std::vector<std::uint8_t>;

class Solver {
 public:
  Solver(const NonogramClues& clues, const SolverOptions& options)
      : _clues(clues), _options(options), _w(clues.width), _h(clues.height) {
    _options.maxSolutions = std::max(_options.maxSolutions, 1);
    _line.resize(std::max(_w, _h));
  }

  SolveResult Run() {
    Grid grid(static_cast<std::size_t>(_w) * _h, kUnknown);
    std::vector<std::uint8_t> dirty(_w + _h, 1);
    if (!Propagate(grid, dirty)) {
      _result.nodes = 1;
      _result.outcome = SolveOutcome::NoSolution;
      return _result;
    }
    _result.lineSolved = Complete(grid);
    Search(std::move(grid));
    const auto found = _result.solutions.size();
    if (_gaveUp && static_cast<int>(found) < _options.maxSolutions) {
      _result.outcome = SolveOutcome::GaveUp;
    } else if (found == 0) {
      _result.outcome = SolveOutcome::NoSolution;
    } else if (found == 1) {
      _result.outcome = SolveOutcome::Unique;
    } else {
      _result.outcome = SolveOutcome::Multiple;
    }
    return _result;
  }

 private:
  bool Complete(const Grid& grid) const {
    return std::find(grid.begin(), grid.end(), kUnknown) == grid.end();
  }

  // Line solving to a fixed point over the lines marked dirty (rows 0..h-1, then columns).
  bool Propagate(Grid& grid, std::vector<std::uint8_t>& dirty) {
    bool any = true;
    while (any) {
      any = false;
      for (int line = 0; line < _h + _w; ++line) {
        if (!dirty[line]) continue;
        dirty[line] = 0;
        any = true;
        const bool isRow = line < _h;
        const int index = isRow ? line : line - _h;
        const int n = isRow ? _w : _h;
        for (int i = 0; i < n; ++i) _line[i] = grid[Cell(isRow, index, i)];
        const auto& runs = isRow ? _clues.rows[index] : _clues.columns[index];
        if (!_lineFit.Settle(runs, _line.data(), n)) return false;
        for (int i = 0; i < n; ++i) {
          auto& cell = grid[Cell(isRow, index, i)];
          if (cell == _line[i]) continue;
          cell = _line[i];
          dirty[isRow ? _h + i : i] = 1;  // the crossing line
        }
      }
    }
    return true;
  }

  std::size_t Cell(bool isRow, int index, int i) const {
    return isRow ? static_cast<std::size_t>(index) * _w + i : static_cast<std::size_t>(i) * _w + index;
  }

  bool Assume(Grid& grid, std::size_t cell, std::uint8_t value) {
    grid[cell] = value;
    std::vector<std::uint8_t> dirty(_w + _h, 0);
    dirty[cell / _w] = 1;
    dirty[_h + cell % _w] = 1;
    return Propagate(grid, dirty);
  }

  // Settles cells whose one value leads straight to a contradiction. False when a cell has none left.
  bool Probe(Grid& grid) {
    bool changed = true;
    while (changed && !Complete(grid)) {
      changed = false;
      for (std::size_t cell = 0; cell < grid.size(); ++cell) {
        if (grid[cell] != kUnknown) continue;
        Grid filled = grid;
        const bool canFill = Assume(filled, cell, kFilled);
        Grid cleared = grid;
        const bool canClear = Assume(cleared, cell, kEmpty);
        if (!canFill && !canClear) return false;
        if (canFill && canClear) continue;
        grid = canFill ? std::move(filled) : std::move(cleared);
        changed = true;
      }
    }
    return true;
  }

  // Unknown cell in the line with the fewest unknowns: its guesses settle the most.
  std::size_t PickCell(const Grid& grid) const {
    int best = -1, bestLine = -1;
    for (int line = 0; line < _h + _w; ++line) {
      const bool isRow = line < _h;
      const int index = isRow ? line : line - _h;
      const int n = isRow ? _w : _h;
      int unknown = 0;
      for (int i = 0; i < n; ++i) unknown += grid[Cell(isRow, index, i)] == kUnknown;
      if (unknown > 0 && (best < 0 || unknown < best)) {
        best = unknown;
        bestLine = line;
      }
    }
    const bool isRow = bestLine < _h;
    const int index = isRow ? bestLine : bestLine - _h;
    const int n = isRow ? _w : _h;
    for (int i = 0; i < n; ++i) {
      if (grid[Cell(isRow, index, i)] == kUnknown) return Cell(isRow, index, i);
    }
    return 0;
  }

  void Search(Grid grid) {
    if (Done()) return;
    if (++_result.nodes > _options.maxNodes) {
      _gaveUp = true;
      return;
    }
    if (_options.probing && !Probe(grid)) return;
    if (Complete(grid)) {
      Record(grid);
      return;
    }
    const std::size_t cell = PickCell(grid);
    for (std::uint8_t value : {kFilled, kEmpty}) {
      Grid next = grid;
      if (Assume(next, cell, value)) Search(std::move(next));
      if (Done()) return;
    }
  }

  bool Done() const {
    return _gaveUp || static_cast<int>(_result.solutions.size()) >= _options.maxSolutions;
  }

  void Record(const Grid& grid) {
    std::vector<std::string> rows(_h, std::string(_w, '.'));
    for (int y = 0; y < _h; ++y) {
      for (int x = 0; x < _w; ++x) {
        if (grid[static_cast<std::size_t>(y) * _w + x] == kFilled) rows[y][x] = '#';
      }
    }
    _result.solutions.push_back(std::move(rows));
  }

  const NonogramClues& _clues;
  SolverOptions _options;
  int _w, _h;
  LineFit _lineFit;  // line solving: the placement tables the clue checks use too
  std::vector<std::uint8_t> _line;
  SolveResult _result;
  bool _gaveUp = false;
};

}  // namespace

NonogramClues NonogramClues::FromRuntimeData(const LevelRuntimeData& level) {
  NonogramClues clues;
  clues.width = level.size.x;
  clues.height = level.size.y;
  for (const auto& line : level.horizontalHintData) {
    auto& runs = clues.rows.emplace_back();
    for (const auto& hint : line) runs.push_back(hint.length);
  }
  for (const auto& line : level.verticalHintData) {
    auto& runs = clues.columns.emplace_back();
    for (const auto& hint : line) runs.push_back(hint.length);
  }
  return clues;
}

NonogramClues NonogramClues::FromText(const std::vector<std::string>& picture) {
  NonogramClues clues;
  clues.height = static_cast<int>(picture.size());
  clues.width = picture.empty() ? 0 : static_cast<int>(picture.front().size());
  auto filled = [&](int x, int y) {
    return x < static_cast<int>(picture[y].size()) && picture[y][x] == '#';
  };
  for (int y = 0; y < clues.height; ++y) {
    auto& runs = clues.rows.emplace_back();
    for (int x = 0, len = 0; x <= clues.width; ++x) {
      if (x < clues.width && filled(x, y)) {
        ++len;
      } else if (len > 0) {
        runs.push_back(len);
        len = 0;
      }
    }
  }
  for (int x = 0; x < clues.width; ++x) {
    auto& runs = clues.columns.emplace_back();
    for (int y = 0, len = 0; y <= clues.height; ++y) {
      if (y < clues.height && filled(x, y)) {
        ++len;
      } else if (len > 0) {
        runs.push_back(len);
        len = 0;
      }
    }
  }
  return clues;
}

std::string NonogramClues::Problem() const {
  if (width <= 0 || height <= 0) return "empty board";
  if (static_cast<int>(rows.size()) != height) return "row clue count differs from the height";
  if (static_cast<int>(columns.size()) != width) return "column clue count differs from the width";
  auto check = [](const std::vector<std::vector<int>>& lines, int length, const char* what) -> std::string {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      int need = -1;
      for (int run : lines[i]) {
        if (run <= 0) return std::string(what) + " " + std::to_string(i) + " has a run below 1";
        need += run + 1;
      }
      if (need > length) return std::string(what) + " " + std::to_string(i) + " does not fit";
    }
    return {};
  };
  if (auto p = check(rows, width, "row"); !p.empty()) return p;
  if (auto p = check(columns, height, "column"); !p.empty()) return p;
  auto total = [](const std::vector<std::vector<int>>& lines) {
    long sum = 0;
    for (const auto& l : lines) sum = std::accumulate(l.begin(), l.end(), sum);
    return sum;
  };
  if (total(rows) != total(columns)) return "rows and columns fill different numbers of cells";
  return {};
}

const char* SolveOutcomeName(SolveOutcome outcome) {
  switch (outcome) {
    case SolveOutcome::NoSolution: return "no solution";
    case SolveOutcome::Unique: return "unique";
    case SolveOutcome::Multiple: return "not unique";
    case SolveOutcome::GaveUp: return "undecided";
  }
  return "?";
}

SolveResult SolveNonogram(const NonogramClues& clues, const SolverOptions& options) {
  if (!clues.Problem().empty()) return SolveResult{};
  return Solver(clues, options).Run();
}

SolutionDifference CompareSolutions(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  SolutionDifference diff;
  for (std::size_t y = 0; y < std::max(a.size(), b.size()); ++y) {
    const std::string empty;
    const auto& ra = y < a.size() ? a[y] : empty;
    const auto& rb = y < b.size() ? b[y] : empty;
    for (std::size_t x = 0; x < std::max(ra.size(), rb.size()); ++x) {
      const char ca = x < ra.size() ? ra[x] : '.';
      const char cb = x < rb.size() ? rb[x] : '.';
      if (ca == cb) continue;
      if (diff.cells++ == 0) {
        diff.firstX = static_cast<int>(x);
        diff.firstY = static_cast<int>(y);
      }
    }
  }
  return diff;
}

}  // namespace game
