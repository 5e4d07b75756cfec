#include "board/HintChecks.h"

#include <algorithm>

namespace game {

int BoardLine::Length() const {
  if (_vertical) return static_cast<int>(_grid->size());
  return _index >= 0 && _index < static_cast<int>(_grid->size()) ? static_cast<int>((*_grid)[_index].size()) : 0;
}

bool HintChecks::IsRunFilled(const BoardLine& line, const HintData& run) {
  const int end = std::min(run.startIndex + run.length, line.Length());
  if (run.startIndex < 0 || run.startIndex + run.length > line.Length()) return false;
  for (int i = run.startIndex; i < end; ++i) {
    if (line.At(i) != CellState::Filled) return false;
  }
  return true;
}

HintChecks::NormalResult HintChecks::CheckNormal(std::span<const HintData> runs, const BoardLine& line) {
  NormalResult r;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    if (IsRunFilled(line, runs[k])) {
      if (k < 64) r.finishedRuns |= std::uint64_t{1} << k;
    } else {
      r.lineDone = false;
    }
  }
  return r;
}

HintChecks::PaperResult HintChecks::CheckPaper(std::span<const HintData> runs, const BoardLine& line) {
  PaperResult r;
  const int n = line.Length();
  _groups.clear();
  _cells.clear();
  int open = 0;
  for (int i = 0; i < n; ++i) {
    if (line.At(i) == CellState::BlindFilled) {
      ++open;
      _cells.push_back(i);
    } else if (open > 0) {
      _groups.push_back(open);
      open = 0;
    }
  }
  if (open > 0) _groups.push_back(open);

  if (runs.empty() && _groups.empty()) return r;  // Normal
  bool complete = _groups.size() == runs.size();
  for (std::size_t k = 0; complete && k < runs.size(); ++k) complete = _groups[k] == runs[k].length;
  if (!runs.empty()) {
    r.hasTextState = true;
    r.textGreyed = complete;
  }
  if (complete) return r;
  r.state = IsValid(runs, _cells, n) ? HintUIState::Normal : HintUIState::Wrong;
  return r;
}

bool HintChecks::IsValidOnce(std::span<const HintData> runs, std::span<const int> cells, int size) {
  HintChecks checks;
  return checks.IsValid(runs, cells, size);
}

// Equivalent to trying every placement from the leftmost one on, but in time proportional to
// size × runs: can runs k.. start at or after position i and still cover every listed cell from i on?
bool HintChecks::IsValid(std::span<const HintData> runs, std::span<const int> cells, int size) {
  if (runs.empty()) return false;
  if (size < 0) return false;
  const int n = size;
  _filled.assign(static_cast<std::size_t>(n) + 1, 0);
  for (int c : cells) {
    if (c < 0 || c >= n) return false;  // outside the line no run can reach it
    _filled[c] = 1;
  }
  // _nextFilled[i]: first listed cell at or after i (n when none).
  _nextFilled.assign(static_cast<std::size_t>(n) + 2, n);
  for (int i = n - 1; i >= 0; --i) _nextFilled[i] = _filled[i] ? i : _nextFilled[i + 1];

  const int k = static_cast<int>(runs.size());
  const int width = n + 2;
  _memo.assign(static_cast<std::size_t>(k + 1) * width, -1);
  // Iterative from the last run backwards; memo[r * width + i] for i in 0..n+1.
  for (int i = 0; i <= n + 1; ++i) _memo[static_cast<std::size_t>(k) * width + i] = (i > n || _nextFilled[std::min(i, n)] == n) ? 1 : 0;
  for (int r = k - 1; r >= 0; --r) {
    const int len = runs[r].length;
    for (int i = n + 1; i >= 0; --i) {
      std::int8_t ok = 0;
      const int firstFilled = i <= n ? _nextFilled[i] : n;
      for (int s = i; s + len <= n; ++s) {
        if (firstFilled < s) break;  // a listed cell before the run stays uncovered
        const int end = s + len;
        if (end == n) {
          if (r == k - 1) ok = 1;
          break;
        }
        if (_filled[end]) continue;  // the gap after the run would leave it uncovered
        if (_memo[static_cast<std::size_t>(r + 1) * width + end + 1]) {
          ok = 1;
          break;
        }
      }
      _memo[static_cast<std::size_t>(r) * width + i] = ok;
    }
  }
  return _memo[0] == 1;
}

}  // namespace game
