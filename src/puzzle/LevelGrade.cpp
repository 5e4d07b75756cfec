#include "puzzle/LevelGrade.h"

#include <algorithm>
#include <cstdint>

#include "puzzle/LevelRuntimeData.h"
#include "puzzle/LineRules.h"

namespace game {
namespace {

using Cells = std::vector<std::uint8_t>;

class Grader {
 public:
  Grader(const Runs& rows, const Runs& columns)
      : _rows(rows),
        _columns(columns),
        _h(static_cast<int>(rows.size())),
        _w(static_cast<int>(columns.size())),
        _line(std::max(_w, _h)) {}

  int Width() const { return _w; }
  int Height() const { return _h; }

  // One sweep: every row, then every column. Returns false on a contradiction; changed tells whether
  // any cell was settled.
  bool Sweep(Cells& grid, bool& changed) {
    changed = false;
    for (int y = 0; y < _h; ++y) {
      for (int x = 0; x < _w; ++x) _line[x] = grid[y * _w + x];
      if (!_fit.Settle(_rows[y], _line.data(), _w)) return false;
      for (int x = 0; x < _w; ++x) {
        if (_line[x] != grid[y * _w + x]) {
          grid[y * _w + x] = _line[x];
          changed = true;
        }
      }
    }
    for (int x = 0; x < _w; ++x) {
      for (int y = 0; y < _h; ++y) _line[y] = grid[y * _w + x];
      if (!_fit.Settle(_columns[x], _line.data(), _h)) return false;
      for (int y = 0; y < _h; ++y) {
        if (_line[y] != grid[y * _w + x]) {
          grid[y * _w + x] = _line[y];
          changed = true;
        }
      }
    }
    return true;
  }

  // Sweeps to a fixpoint; passes counts the sweeps that settled something.
  bool Settle(Cells& grid, int* passes) {
    for (;;) {
      bool changed = false;
      if (!Sweep(grid, changed)) return false;
      if (!changed) return true;
      if (passes) ++*passes;
    }
  }

 private:
  const Runs& _rows;
  const Runs& _columns;
  int _h, _w;
  LineFit _fit;
  Cells _line;
};

int CountUnknown(const Cells& grid) {
  return static_cast<int>(std::count(grid.begin(), grid.end(), LineFit::kUnknown));
}

// Tries each open cell both ways. On the first cell that teaches something, writes what it forces
// into grid and returns true. Returns false when no probe settles anything; contradiction is set
// when both ways fail (the clues have no solution).
bool Probe(Grader& grader, Cells& grid, bool& contradiction) {
  Cells filled, empty;
  for (std::size_t i = 0; i < grid.size(); ++i) {
    if (grid[i] != LineFit::kUnknown) continue;
    filled = grid;
    filled[i] = LineFit::kFilled;
    const bool filledOk = grader.Settle(filled, nullptr);
    empty = grid;
    empty[i] = LineFit::kEmpty;
    const bool emptyOk = grader.Settle(empty, nullptr);
    if (!filledOk && !emptyOk) {
      contradiction = true;
      return false;
    }
    if (!filledOk || !emptyOk) {
      grid = filledOk ? filled : empty;
      return true;
    }
    // Both ways survive: keep the cells they agree on.
    bool learned = false;
    for (std::size_t j = 0; j < grid.size(); ++j) {
      if (grid[j] == LineFit::kUnknown && filled[j] != LineFit::kUnknown && filled[j] == empty[j]) {
        grid[j] = filled[j];
        learned = true;
      }
    }
    if (learned) return true;
  }
  return false;
}

Runs RunsOf(const std::vector<std::vector<HintData>>& lines) {
  Runs out;
  for (const auto& line : lines) {
    std::vector<int> runs;
    for (const auto& hint : line) runs.push_back(hint.length);
    out.push_back(std::move(runs));
  }
  return out;
}

std::vector<int> TextRuns(const std::vector<std::string>& picture, bool vertical, int index) {
  std::vector<int> runs;
  const int n = vertical ? static_cast<int>(picture.size()) : static_cast<int>(picture[index].size());
  int run = 0;
  for (int i = 0; i < n; ++i) {
    const bool on = vertical ? picture[i][index] == '#' : picture[index][i] == '#';
    if (on) {
      ++run;
    } else if (run) {
      runs.push_back(run);
      run = 0;
    }
  }
  if (run) runs.push_back(run);
  return runs;
}

}  // namespace

int LevelGrade::Difficulty() const {
  // The board's side carries most of the weight: a bigger board is more work even when every line
  // gives way at once. Each pass is another round of looking; a probe is real thought.
  const int side = std::max(width, height);
  int score = side + 2 * linePasses + 6 * probes;
  if (needsSearch || contradiction) score += 1000;
  return score;
}

std::string LevelGrade::Summary() const {
  if (contradiction) return "no solution";
  if (needsSearch)
    return "search (" + std::to_string(unknownCells) + " open after " + std::to_string(probes) + " probes)";
  if (lineSolvable) return "line " + std::to_string(linePasses) + " passes";
  return "probes " + std::to_string(probes) + " (" + std::to_string(linePasses) + " passes)";
}

LevelGrade GradeClues(const Runs& rows, const Runs& columns) {
  LevelGrade grade;
  grade.width = static_cast<int>(columns.size());
  grade.height = static_cast<int>(rows.size());
  for (const auto* lines : {&rows, &columns}) {
    for (const auto& line : *lines) grade.maxRuns = std::max(grade.maxRuns, static_cast<int>(line.size()));
  }
  if (grade.width == 0 || grade.height == 0) return grade;
  Grader grader(rows, columns);
  Cells grid(static_cast<std::size_t>(grade.width) * grade.height, LineFit::kUnknown);
  if (!grader.Settle(grid, &grade.linePasses)) {
    grade.contradiction = true;
    grade.unknownCells = CountUnknown(grid);
    return grade;
  }
  grade.lineSolvable = CountUnknown(grid) == 0;
  while (CountUnknown(grid) > 0) {
    if (!Probe(grader, grid, grade.contradiction)) break;
    ++grade.probes;
    if (!grader.Settle(grid, &grade.linePasses)) {
      grade.contradiction = true;
      break;
    }
  }
  grade.unknownCells = CountUnknown(grid);
  for (std::size_t i = 0; i < grid.size(); ++i) {
    if (grid[i] == LineFit::kUnknown) grade.openCells.push_back(static_cast<int>(i));
  }
  grade.needsSearch = !grade.contradiction && grade.unknownCells > 0;
  return grade;
}

LevelGrade GradeLevel(const LevelRuntimeData& level) {
  return GradeClues(RunsOf(level.horizontalHintData), RunsOf(level.verticalHintData));
}

LevelGrade GradePicture(const std::vector<std::string>& picture) {
  Runs rows, columns;
  const int h = static_cast<int>(picture.size());
  const int w = h ? static_cast<int>(picture.front().size()) : 0;
  for (int y = 0; y < h; ++y) rows.push_back(TextRuns(picture, false, y));
  for (int x = 0; x < w; ++x) columns.push_back(TextRuns(picture, true, x));
  return GradeClues(rows, columns);
}

}  // namespace game
