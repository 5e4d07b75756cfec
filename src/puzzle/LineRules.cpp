#include "puzzle/LineRules.h"

#include <algorithm>

#include "puzzle/LevelRuntimeData.h"
#include "puzzle/UserGameData.h"

namespace game {

int GridLine::Length() const {
  if (_vertical) return static_cast<int>(_grid->size());
  return _index >= 0 && _index < static_cast<int>(_grid->size()) ? static_cast<int>((*_grid)[_index].size()) : 0;
}

// ---- LineFit ----------------------------------------------------------------------------------------

// Only the cells a run could reach are worked on: the prefix table of j runs between the runs packed
// to the left and packed to the right (plus one cell, which run 0's start needs), the suffix tables
// from where they are first read. Entries outside the windows stay zero; where one of them is really
// possible, the placement reading it is impossible on its other side, so the answers do not change.
void LineFit::Windows(std::span<const int> runs, int n) {
  const int k = static_cast<int>(runs.size());
  _lo.assign(k + 1, 0);
  _hi.assign(k + 1, n);
  _bwdLo.assign(k + 1, 0);
  _bwdHi.assign(k + 1, n);
  int before = 0;  // cells the runs 0..j-1 and the gaps between them need
  for (int j = 0; j <= k; ++j) {
    _lo[j] = before;
    // A suffix table is read from one cell past the earliest end of the run before it.
    _bwdLo[j] = j == 0 || j == k ? before : before + 1;
    if (j < k) before += runs[j] + (j > 0 ? 1 : 0);
  }
  int after = 0;  // cells the runs j..k-1 and a gap before each need
  for (int j = k; j >= 0; --j) {
    if (j < k) after += runs[j] + 1;
    _hi[j] = std::min(n, n - after + 1);
    _bwdHi[j] = j == k ? n : std::min(n, n - after + 1);
  }
}

bool LineFit::Forward(std::span<const int> runs, const std::uint8_t* cells, int n) {
  const int k = static_cast<int>(runs.size());
  const int w = n + 2;
  _filledBefore.resize(n + 1);
  _emptyBefore.resize(n + 1);
  _filledBefore[0] = _emptyBefore[0] = 0;
  for (int i = 0; i < n; ++i) {
    _filledBefore[i + 1] = _filledBefore[i] + (cells[i] == kFilled);
    _emptyBefore[i + 1] = _emptyBefore[i] + (cells[i] == kEmpty);
  }
  Windows(runs, n);
  const int* fb = _filledBefore.data();
  const int* eb = _emptyBefore.data();

  _fwd.assign(static_cast<std::size_t>(k + 1) * w, 0);
  std::uint8_t* f0 = _fwd.data();
  for (int i = 0; i <= _hi[0]; ++i) f0[i] = fb[i] == 0;
  for (int j = 1; j <= k; ++j) {
    const int len = runs[j - 1];
    std::uint8_t* row = _fwd.data() + static_cast<std::size_t>(j) * w;
    const std::uint8_t* prev = row - w;
    const int lo = std::max(_lo[j], 1), hi = _hi[j];
    for (int i = lo; i <= hi; ++i) {
      bool ok = cells[i - 1] != kFilled && row[i - 1];
      const int a = i - len;
      if (!ok && a >= 0 && eb[i] == eb[a]) {
        ok = j == 1 ? prev[a] != 0 : (a >= 1 && cells[a - 1] != kFilled && prev[a - 1]);
      }
      row[i] = ok;
    }
  }
  return _fwd[static_cast<std::size_t>(k) * w + n] != 0;
}

bool LineFit::Fits(std::span<const int> runs, const std::uint8_t* cells, int n) {
  if (n < 0) return false;
  return Forward(runs, cells, n);
}

bool LineFit::Settle(std::span<const int> runs, std::uint8_t* cells, int n) {
  if (n < 0 || !Forward(runs, cells, n)) return false;
  const int k = static_cast<int>(runs.size());
  const int w = n + 2;
  const int* fb = _filledBefore.data();
  const int* eb = _emptyBefore.data();
  auto fwd = [&](int j, int i) { return _fwd[static_cast<std::size_t>(j) * w + i]; };

  _bwd.assign(static_cast<std::size_t>(k + 1) * w, 0);
  auto bwdRow = [&](int j) { return _bwd.data() + static_cast<std::size_t>(j) * w; };
  {
    std::uint8_t* last = bwdRow(k);
    for (int i = _bwdLo[k]; i <= n; ++i) last[i] = fb[n] == fb[i];
  }
  for (int j = k - 1; j >= 0; --j) {
    const int len = runs[j];
    std::uint8_t* row = bwdRow(j);
    const std::uint8_t* next = bwdRow(j + 1);
    for (int i = _bwdHi[j]; i >= _bwdLo[j]; --i) {
      bool ok = i < n && cells[i] != kFilled && row[i + 1];
      const int b = i + len;
      if (!ok && b <= n && eb[b] == eb[i]) {
        ok = j == k - 1 ? next[b] != 0 : (b < n && cells[b] != kFilled && next[b + 1]);
      }
      row[i] = ok;
    }
  }

  // Which cells some placement fills (difference array) and which some placement leaves empty.
  _cover.assign(n + 1, 0);
  _clear.assign(n, 0);
  for (int j = 0; j < k; ++j) {
    const int len = runs[j];
    const int from = _lo[j] + (j > 0 ? 1 : 0);
    const int to = std::min(n - len, _hi[j + 1] - len);
    for (int a = from; a <= to; ++a) {
      const int b = a + len;
      if (eb[b] != eb[a]) continue;
      const bool left = j == 0 ? fwd(0, a) != 0 : (a >= 1 && cells[a - 1] != kFilled && fwd(j, a - 1));
      if (!left) continue;
      const bool right = j == k - 1 ? bwdRow(k)[b] != 0 : (b < n && cells[b] != kFilled && bwdRow(j + 1)[b + 1]);
      if (!right) continue;
      ++_cover[a];
      --_cover[b];
    }
  }
  for (int j = 0; j <= k; ++j) {
    const std::uint8_t* next = bwdRow(j);
    const int from = _lo[j], to = std::min(n - 1, _hi[j]);
    for (int c = from; c <= to; ++c) {
      if (cells[c] != kFilled && fwd(j, c) && next[c + 1]) _clear[c] = 1;
    }
  }
  int covered = 0;
  for (int c = 0; c < n; ++c) {
    covered += _cover[c];
    const bool mayFill = covered > 0;
    const bool mayClear = _clear[c] != 0;
    if (!mayFill && !mayClear) return false;
    if (cells[c] == kUnknown) {
      if (!mayClear)
        cells[c] = kFilled;
      else if (!mayFill)
        cells[c] = kEmpty;
    }
  }
  return true;
}

// ---- LineRules --------------------------------------------------------------------------------------

bool LineRules::IsRunFilled(const GridLine& line, const HintData& run) {
  if (run.startIndex < 0 || run.startIndex + run.length > line.Length()) return false;
  for (int i = run.startIndex; i < run.startIndex + run.length; ++i) {
    if (line.At(i) != CellState::Filled) return false;
  }
  return true;
}

LineRules::Progress LineRules::CheckProgress(std::span<const HintData> runs, const GridLine& line) {
  Progress r;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    if (IsRunFilled(line, runs[k])) {
      if (k < 64) r.finishedRuns |= std::uint64_t{1} << k;
    } else {
      r.lineDone = false;
    }
  }
  return r;
}

bool LineRules::IsLineDone(std::span<const HintData> runs, const GridLine& line) {
  return std::all_of(runs.begin(), runs.end(), [&line](const HintData& run) { return IsRunFilled(line, run); });
}

bool LineRules::IsRowCompleted(const LevelRuntimeData& level, const UserGameData& game, int y) {
  if (y < 0 || y >= static_cast<int>(level.horizontalHintData.size()) || y >= static_cast<int>(game.cellStates.size()))
    return false;
  return IsLineDone(level.horizontalHintData[y], GridLine(game.cellStates, false, y));
}

bool LineRules::IsColumnCompleted(const LevelRuntimeData& level, const UserGameData& game, int x) {
  if (x < 0 || x >= static_cast<int>(level.verticalHintData.size())) return false;
  const auto& runs = level.verticalHintData[x];
  // A column reads one cell of every row; a short row would be read past its end.
  for (const auto& row : game.cellStates) {
    if (x >= static_cast<int>(row.size())) return false;
  }
  return IsLineDone(runs, GridLine(game.cellStates, true, x));
}

void LineRules::LoadLengths(std::span<const HintData> runs) {
  _lengths.clear();
  for (const HintData& run : runs) _lengths.push_back(run.length);
}

LineRules::BlindCheck LineRules::CheckBlindFills(std::span<const HintData> runs, const GridLine& line) {
  BlindCheck r;
  const int n = line.Length();
  _cells.assign(n, LineFit::kUnknown);
  // The blind fills' groups against the clue's runs, in order.
  std::size_t group = 0;
  int open = 0;
  auto close = [&] {
    if (open == 0) return;
    if (group >= runs.size() || runs[group].length != open) r.matchesClue = false;
    ++group;
    open = 0;
  };
  for (int i = 0; i < n; ++i) {
    if (line.At(i) == CellState::BlindFilled) {
      _cells[i] = LineFit::kFilled;
      ++open;
    } else {
      close();
    }
  }
  close();
  if (group != runs.size()) r.matchesClue = false;
  if (r.matchesClue) return r;
  LoadLengths(runs);
  r.fits = _fit.Fits(_lengths, _cells.data(), n);
  return r;
}

bool LineRules::CanCover(std::span<const HintData> runs, std::span<const int> cells, int size) {
  if (runs.empty() || size < 0) return false;
  _cells.assign(size, LineFit::kUnknown);
  for (int c : cells) {
    if (c < 0 || c >= size) return false;  // outside the line no run can reach it
    _cells[c] = LineFit::kFilled;
  }
  LoadLengths(runs);
  return _fit.Fits(_lengths, _cells.data(), size);
}

bool LineRules::CanCoverOnce(std::span<const HintData> runs, std::span<const int> cells, int size) {
  LineRules rules;
  return rules.CanCover(runs, cells, size);
}

bool LineRules::IsInside(std::span<const HintData> runs, int i) {
  return std::any_of(runs.begin(), runs.end(),
                     [i](const HintData& run) { return run.startIndex <= i && i < run.startIndex + run.length; });
}

bool LineRules::CoversAll(std::span<const HintData> runs, std::span<const int> indices) {
  return std::all_of(indices.begin(), indices.end(), [runs](int i) { return IsInside(runs, i); });
}

}  // namespace game
