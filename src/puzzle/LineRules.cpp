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

bool LineFit::Forward(std::span<const int> runs, const std::uint8_t* cells, int n) {
  const int k = static_cast<int>(runs.size());
  const int w = n + 2;
  _filledBefore.assign(n + 1, 0);
  _emptyBefore.assign(n + 1, 0);
  for (int i = 0; i < n; ++i) {
    _filledBefore[i + 1] = _filledBefore[i] + (cells[i] == kFilled);
    _emptyBefore[i + 1] = _emptyBefore[i] + (cells[i] == kEmpty);
  }
  auto canFill = [&](int a, int b) { return _emptyBefore[b] == _emptyBefore[a]; };
  auto canClear = [&](int a, int b) { return _filledBefore[b] == _filledBefore[a]; };

  _fwd.assign(static_cast<std::size_t>(k + 1) * w, 0);
  auto fwd = [&](int j, int i) -> std::uint8_t& { return _fwd[static_cast<std::size_t>(j) * w + i]; };
  for (int i = 0; i <= n; ++i) fwd(0, i) = canClear(0, i);
  for (int j = 1; j <= k; ++j) {
    const int len = runs[j - 1];
    for (int i = 0; i <= n; ++i) {
      bool ok = i > 0 && cells[i - 1] != kFilled && fwd(j, i - 1);
      const int a = i - len;
      if (!ok && a >= 0 && canFill(a, i)) {
        ok = j == 1 ? fwd(0, a) != 0 : (a >= 1 && cells[a - 1] != kFilled && fwd(j - 1, a - 1));
      }
      fwd(j, i) = ok;
    }
  }
  return fwd(k, n) != 0;
}

bool LineFit::Fits(std::span<const int> runs, const std::uint8_t* cells, int n) {
  if (n < 0) return false;
  return Forward(runs, cells, n);
}

bool LineFit::Settle(std::span<const int> runs, std::uint8_t* cells, int n) {
  if (n < 0 || !Forward(runs, cells, n)) return false;
  const int k = static_cast<int>(runs.size());
  const int w = n + 2;
  auto canFill = [&](int a, int b) { return _emptyBefore[b] == _emptyBefore[a]; };
  auto canClear = [&](int a, int b) { return _filledBefore[b] == _filledBefore[a]; };
  auto fwd = [&](int j, int i) -> std::uint8_t& { return _fwd[static_cast<std::size_t>(j) * w + i]; };
  auto bwd = [&](int j, int i) -> std::uint8_t& { return _bwd[static_cast<std::size_t>(j) * w + i]; };

  _bwd.assign(static_cast<std::size_t>(k + 1) * w, 0);
  for (int i = 0; i <= n; ++i) bwd(k, i) = canClear(i, n);
  for (int j = k - 1; j >= 0; --j) {
    const int len = runs[j];
    for (int i = n; i >= 0; --i) {
      bool ok = i < n && cells[i] != kFilled && bwd(j, i + 1);
      const int b = i + len;
      if (!ok && b <= n && canFill(i, b)) {
        ok = j == k - 1 ? bwd(k, b) != 0 : (b < n && cells[b] != kFilled && bwd(j + 1, b + 1));
      }
      bwd(j, i) = ok;
    }
  }

  // Which cells some placement fills (difference array) and which some placement leaves empty.
  _cover.assign(n + 1, 0);
  for (int j = 0; j < k; ++j) {
    const int len = runs[j];
    for (int a = 0; a + len <= n; ++a) {
      const int b = a + len;
      if (!canFill(a, b)) continue;
      const bool left = j == 0 ? fwd(0, a) != 0 : (a >= 1 && cells[a - 1] != kFilled && fwd(j, a - 1));
      if (!left) continue;
      const bool right = j == k - 1 ? bwd(k, b) != 0 : (b < n && cells[b] != kFilled && bwd(j + 1, b + 1));
      if (!right) continue;
      ++_cover[a];
      --_cover[b];
    }
  }
  int covered = 0;
  for (int c = 0; c < n; ++c) {
    covered += _cover[c];
    const bool mayFill = covered > 0;
    bool mayClear = false;
    if (cells[c] != kFilled) {
      for (int j = 0; j <= k && !mayClear; ++j) mayClear = fwd(j, c) && bwd(j, c + 1);
    }
    if (!mayFill && !mayClear) return false;
    if (cells[c] == kUnknown) {
      if (!mayClear) cells[c] = kFilled;
      else if (!mayFill) cells[c] = kEmpty;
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
