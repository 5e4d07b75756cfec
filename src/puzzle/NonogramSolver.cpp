#include "puzzle/NonogramSolver.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <map>
#include <numeric>

#include "puzzle/LevelRuntimeData.h"
#include "puzzle/LineRules.h"

namespace game {
namespace {

constexpr std::uint8_t kUnknown = LineFit::kUnknown;
constexpr std::uint8_t kFilled = LineFit::kFilled;
constexpr std::uint8_t kEmpty = LineFit::kEmpty;

// Lines are kept packed, two bits a cell, 32 cells a word, so a line's key is read without
// walking its cells and the cells a result changes are found by comparing words.
using Word = std::uint64_t;
constexpr int kCellsPerWord = 32;

// Line results by clue and packed contents. Lines with the same clue and length share entries, so a
// probe that puts a line into a state seen before costs one hash look-up.
class LineCache {
 public:
  static constexpr std::size_t kMaxWords = std::size_t{12} << 20;  // 96 MB kept before starting over

  // The settled line's words for this key, or null when unseen; `ok` is false when nothing fitted.
  const Word* Find(int clue, Word hash, const Word* key, int words, bool& ok) const {
    if (_slots.empty()) return nullptr;
    const std::size_t mask = _slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      const Slot& s = _slots[i];
      if (s.clue < 0) return nullptr;
      if (s.hash == hash && (s.clue >> 1) == clue && std::equal(key, key + words, &_pool[s.offset])) {
        ok = (s.clue & 1) != 0;
        return &_pool[s.offset + words];
      }
    }
  }

  void Insert(int clue, Word hash, const Word* key, const Word* settled, int words, bool ok) {
    if (_pool.size() + 2 * words > kMaxWords) Clear();
    if ((_count + 1) * 2 > _slots.size()) Grow();
    Slot slot{hash, static_cast<std::uint32_t>(_pool.size()), clue * 2 + (ok ? 1 : 0)};
    _pool.insert(_pool.end(), key, key + words);
    _pool.insert(_pool.end(), settled, settled + words);
    Place(slot);
    ++_count;
  }

 private:
  struct Slot {
    Word hash = 0;
    std::uint32_t offset = 0;
    int clue = -1;  // clue id * 2 + whether the line fitted; -1 for a free slot
  };

  void Place(const Slot& slot) {
    const std::size_t mask = _slots.size() - 1;
    std::size_t i = slot.hash & mask;
    while (_slots[i].clue >= 0) i = (i + 1) & mask;
    _slots[i] = slot;
  }
  void Grow() {
    std::vector<Slot> old = std::move(_slots);
    _slots.assign(std::max<std::size_t>(1024, old.size() * 2), Slot{});
    for (const Slot& s : old) {
      if (s.clue >= 0) Place(s);
    }
  }
  void Clear() {
    _pool.clear();
    std::fill(_slots.begin(), _slots.end(), Slot{});
    _count = 0;
  }

  std::vector<Slot> _slots;
  std::vector<Word> _pool;
  std::size_t _count = 0;
};

class Solver {
 public:
  Solver(const NonogramClues& clues, const SolverOptions& options)
      : _clues(clues), _options(options), _w(clues.width), _h(clues.height), _start(Clock::now()) {
    _options.maxSolutions = std::max(_options.maxSolutions, 1);
    const int lines = _w + _h;
    _grid.assign(static_cast<std::size_t>(_w) * _h, kUnknown);
    _unknown = static_cast<std::int64_t>(_grid.size());
    _line.resize(std::max(_w, _h));
    _settled.resize(std::max(_w, _h));
    _words = (std::max(_w, _h) + kCellsPerWord - 1) / kCellsPerWord;
    _keys.assign(static_cast<std::size_t>(lines) * _words, 0);
    _packed.resize(_words);
    _queue.resize(lines);
    _queued.assign(lines, 0);
    _round.assign(lines, 0);
    _probedAt.assign(_grid.size(), 0);
    _probeScore.assign(_grid.size(), 0);
    _probeFirst.assign(_grid.size(), kFilled);
    _seenStamp.assign(_grid.size(), 0);
    _seenValue.assign(_grid.size(), kUnknown);
    // Lines of equal length and runs answer alike: one cache key for them.
    std::map<std::pair<int, std::vector<int>>, int> ids;
    _clueId.resize(lines);
    for (int line = 0; line < lines; ++line) {
      const bool isRow = line < _h;
      const auto& runs = Runs(line);
      _clueId[line] = ids.try_emplace({isRow ? _w : _h, runs}, static_cast<int>(ids.size())).first->second;
    }
  }

  SolveResult Run() {
    for (int line = 0; line < _w + _h; ++line) Enqueue(line, 1);
    _countRounds = true;
    const bool consistent = Propagate();
    _countRounds = false;
    _result.stats.linePasses = _passes;
    if (!consistent) {
      _result.nodes = 1;
      _result.stats.nodes = 1;
      Finish();
      return _result;
    }
    _result.lineSolved = _unknown == 0;
    Search(0);
    Finish();
    return _result;
  }

 private:
  using Clock = std::chrono::steady_clock;

  void Finish() {
    const auto found = _result.solutionCount;
    if (_gaveUp && found < _options.maxSolutions) {
      _result.outcome = SolveOutcome::GaveUp;
    } else if (found == 0) {
      _result.outcome = SolveOutcome::NoSolution;
    } else if (found == 1) {
      _result.outcome = SolveOutcome::Unique;
    } else {
      _result.outcome = SolveOutcome::Multiple;
    }
    _result.stats.nodes = _result.nodes;
    _result.stats.seconds = std::chrono::duration<double>(Clock::now() - _start).count();
  }

  const std::vector<int>& Runs(int line) const { return line < _h ? _clues.rows[line] : _clues.columns[line - _h]; }

  std::size_t Cell(int line, int i) const {
    return line < _h ? static_cast<std::size_t>(line) * _w + i : static_cast<std::size_t>(i) * _w + (line - _h);
  }

  // A line's round is the length of the chain of line deductions that reached it.
  void Enqueue(int line, int round) {
    if (_queued[line]) {
      _round[line] = std::max(_round[line], round);
      return;
    }
    _queued[line] = 1;
    _round[line] = round;
    _queue[_tail] = line;
    _tail = _tail + 1 == static_cast<int>(_queue.size()) ? 0 : _tail + 1;
    ++_queueSize;
  }

  void ClearQueue() {
    while (_queueSize > 0) {
      _queued[_queue[_head]] = 0;
      _head = _head + 1 == static_cast<int>(_queue.size()) ? 0 : _head + 1;
      --_queueSize;
    }
  }

  void Pack(std::size_t cell, Word value) {
    const int x = static_cast<int>(cell % _w), y = static_cast<int>(cell / _w);
    _keys[static_cast<std::size_t>(y) * _words + x / kCellsPerWord] ^= value << (2 * (x % kCellsPerWord));
    _keys[static_cast<std::size_t>(_h + x) * _words + y / kCellsPerWord] ^= value << (2 * (y % kCellsPerWord));
  }

  void Set(std::size_t cell, std::uint8_t value) {
    _grid[cell] = value;
    Pack(cell, value);
    _trail.push_back(static_cast<std::uint32_t>(cell));
    --_unknown;
  }

  void Undo(std::size_t mark) {
    while (_trail.size() > mark) {
      Pack(_trail.back(), _grid[_trail.back()]);
      _grid[_trail.back()] = kUnknown;
      _trail.pop_back();
      ++_unknown;
    }
  }

  // Sets the cell and re-solves only the lines it touched, and what they touch in turn.
  bool Assume(std::size_t cell, std::uint8_t value) {
    Set(cell, value);
    Enqueue(static_cast<int>(cell / _w), 0);
    Enqueue(_h + static_cast<int>(cell % _w), 0);
    return Propagate();
  }

  bool TimeUp() {
    if (_options.timeLimitSeconds <= 0 || (++_clockTicks & 255) != 0) return _gaveUp;
    if (std::chrono::duration<double>(Clock::now() - _start).count() > _options.timeLimitSeconds) _gaveUp = true;
    return _gaveUp;
  }

  // The settled line's packed words, from the cache or the placement tables; null when the line has
  // no placement.
  const Word* SolveLine(int line, int n) {
    const Word* key = &_keys[static_cast<std::size_t>(line) * _words];
    Word hash = 0x9E3779B97F4A7C15ull * static_cast<Word>(_clueId[line] + 1);
    for (int i = 0; i < _words; ++i) {
      hash = (hash ^ key[i]) * 0xFF51AFD7ED558CCDull;
      hash ^= hash >> 32;
    }
    bool ok = false;
    if (const Word* known = _cache.Find(_clueId[line], hash, key, _words, ok)) {
      ++_result.stats.lineCacheHits;
      return ok ? known : nullptr;
    }
    ++_result.stats.lineSolves;
    for (int i = 0; i < n; ++i) _line[i] = _grid[Cell(line, i)];
    ok = _lineFit.Settle(Runs(line), _line.data(), n);
    std::fill(_packed.begin(), _packed.end(), 0);
    if (ok) {
      for (int i = 0; i < n; ++i) _packed[i / kCellsPerWord] |= Word{_line[i]} << (2 * (i % kCellsPerWord));
    }
    _cache.Insert(_clueId[line], hash, key, _packed.data(), _words, ok);
    return ok ? _packed.data() : nullptr;
  }

  // Line solving until no queued line is left. False on a contradiction (or when time ran out).
  bool Propagate() {
    while (_queueSize > 0) {
      const int line = _queue[_head];
      _head = _head + 1 == static_cast<int>(_queue.size()) ? 0 : _head + 1;
      --_queueSize;
      _queued[line] = 0;
      const int round = _round[line];
      if (_countRounds) _passes = std::max(_passes, round);
      const int n = line < _h ? _w : _h;
      const Word* settled = SolveLine(line, n);
      if (!settled || TimeUp()) {
        ClearQueue();
        return false;
      }
      // Settling only turns unknown cells known, so the changed cells are the differing bits.
      const Word* key = &_keys[static_cast<std::size_t>(line) * _words];
      for (int wi = 0; wi < _words; ++wi) {
        Word diff = settled[wi] ^ key[wi];
        const Word result = settled[wi];
        while (diff != 0) {
          const int bit = std::countr_zero(diff) & ~1;
          diff &= ~(Word{3} << bit);
          const int i = wi * kCellsPerWord + bit / 2;
          Set(Cell(line, i), static_cast<std::uint8_t>((result >> bit) & 3));
          Enqueue(line < _h ? _h + i : i, round + 1);  // the crossing line
        }
      }
    }
    return true;
  }

  // Probes every open cell both ways until nothing more is learnt: a value that fails settles the
  // other; cells both values settle alike are settled. Leaves the best branch cell in _branch.
  // False when the board has no solution (or time ran out).
  bool ProbeAll() {
    bool changed = true;
    while (changed && _unknown > 0) {
      changed = false;
      _branch = -1;
      double best = -1;
      for (std::size_t cell = 0; cell < _grid.size(); ++cell) {
        if (_grid[cell] != kUnknown) continue;
        if (_probedAt[cell] != _version) {
          const int learnt = ProbeCell(cell);
          if (learnt < 0) return false;
          if (learnt > 0) {
            changed = true;
            continue;
          }
        }
        if (_probeScore[cell] > best) {
          best = _probeScore[cell];
          _branch = static_cast<std::int64_t>(cell);
        }
      }
    }
    return true;
  }

  // -1: both values fail; 1: something was settled; 0: nothing learnt, the score is recorded.
  int ProbeCell(std::size_t cell) {
    const std::size_t mark = _trail.size();
    ++_result.stats.probes;
    const bool canFill = Assume(cell, kFilled);
    if (_gaveUp) return -1;
    const std::size_t filledCount = _trail.size() - mark;
    ++_stamp;
    if (canFill) {
      for (std::size_t t = mark; t < _trail.size(); ++t) {
        _seenStamp[_trail[t]] = _stamp;
        _seenValue[_trail[t]] = _grid[_trail[t]];
      }
    }
    Undo(mark);
    ++_result.stats.probes;
    const bool canClear = Assume(cell, kEmpty);
    if (_gaveUp) return -1;
    if (!canFill && !canClear) return -1;
    if (!canFill || !canClear) ++_version;
    if (!canFill) {  // the cleared state stays
      ++_result.stats.probeContradictions;
      return 1;
    }
    if (!canClear) {
      Undo(mark);
      ++_result.stats.probeContradictions;
      return Assume(cell, kFilled) ? 1 : -1;
    }
    const std::size_t clearedCount = _trail.size() - mark;
    _agreed.clear();
    for (std::size_t t = mark + 1; t < _trail.size(); ++t) {
      const std::uint32_t c = _trail[t];
      if (_seenStamp[c] == _stamp && _seenValue[c] == _grid[c]) _agreed.push_back(c);
    }
    Undo(mark);
    if (!_agreed.empty()) {
      ++_version;
      _result.stats.probeAgreements += static_cast<std::int64_t>(_agreed.size());
      for (const std::uint32_t c : _agreed) {
        _agreedValue.push_back(_seenValue[c]);
      }
      for (std::size_t i = 0; i < _agreed.size(); ++i) {
        Set(_agreed[i], _agreedValue[i]);
        Enqueue(static_cast<int>(_agreed[i] / _w), 0);
        Enqueue(_h + static_cast<int>(_agreed[i] % _w), 0);
      }
      _agreedValue.clear();
      return Propagate() ? 1 : -1;
    }
    // Branch where both values settle much: each subtree then starts small.
    const double a = static_cast<double>(filledCount), b = static_cast<double>(clearedCount);
    _probeScore[cell] = (a + 1) * (b + 1);
    // The value that settles less leaves more freedom: solutions, when there are, lie there sooner.
    _probeFirst[cell] = a < b ? kFilled : kEmpty;
    _probedAt[cell] = _version;
    return 0;
  }

  // Without probing: an open cell in the line with the fewest open cells.
  std::int64_t PickCell() const {
    int best = -1, bestLine = -1;
    for (int line = 0; line < _h + _w; ++line) {
      const int n = line < _h ? _w : _h;
      int open = 0;
      for (int i = 0; i < n; ++i) open += _grid[Cell(line, i)] == kUnknown;
      if (open > 0 && (best < 0 || open < best)) {
        best = open;
        bestLine = line;
      }
    }
    const int n = bestLine < _h ? _w : _h;
    for (int i = 0; i < n; ++i) {
      if (_grid[Cell(bestLine, i)] == kUnknown) return static_cast<std::int64_t>(Cell(bestLine, i));
    }
    return -1;
  }

  // Every change below a node is undone by its caller through the trail.
  void Search(int depth) {
    if (Done()) return;
    if (++_result.nodes > _options.maxNodes) {
      _gaveUp = true;
      return;
    }
    _result.stats.maxDepth = std::max(_result.stats.maxDepth, depth);
    std::int64_t cell = -1;
    std::uint8_t first = kFilled;
    if (_options.probing) {
      if (!ProbeAll()) return;
      cell = _branch;
      if (cell >= 0) first = _probeFirst[cell];
    }
    if (_unknown == 0) {
      Record();
      return;
    }
    if (!_options.probing) cell = PickCell();
    if (cell < 0) return;
    _result.stats.searchNeeded = true;
    for (const std::uint8_t value : {first, static_cast<std::uint8_t>(first == kFilled ? kEmpty : kFilled)}) {
      const std::size_t mark = _trail.size();
      ++_version;
      if (Assume(static_cast<std::size_t>(cell), value)) Search(depth + 1);
      Undo(mark);
      ++_version;
      if (Done()) return;
    }
  }

  bool Done() const { return _gaveUp || _result.solutionCount >= _options.maxSolutions; }

  void Record() {
    ++_result.solutionCount;
    if (_options.keepSolutions >= 0 && static_cast<int>(_result.solutions.size()) >= _options.keepSolutions) return;
    std::vector<std::string> rows(_h, std::string(_w, '.'));
    for (int y = 0; y < _h; ++y) {
      for (int x = 0; x < _w; ++x) {
        if (_grid[static_cast<std::size_t>(y) * _w + x] == kFilled) rows[y][x] = '#';
      }
    }
    _result.solutions.push_back(std::move(rows));
  }

  const NonogramClues& _clues;
  SolverOptions _options;
  int _w, _h;
  Clock::time_point _start;
  LineFit _lineFit;  // line solving: the placement tables the clue checks use too
  LineCache _cache;
  std::vector<int> _clueId;
  std::vector<std::uint8_t> _grid, _line, _settled;
  int _words = 1;             // words a packed line takes
  std::vector<Word> _keys;    // every line packed, rows then columns
  std::vector<Word> _packed;  // a freshly settled line
  std::int64_t _unknown = 0;
  std::vector<std::uint32_t> _trail;  // cells set since the root, in order
  std::uint64_t _version = 1;         // bumped by every change, so a probe knows when it is stale
  // Lines waiting to be solved: a ring, each line at most once.
  std::vector<int> _queue, _round;
  std::vector<std::uint8_t> _queued;
  int _head = 0, _tail = 0, _queueSize = 0;
  bool _countRounds = false;
  int _passes = 0;
  // Probe results per cell and the scratch for merging a probe's two branches.
  std::vector<std::uint64_t> _probedAt;
  std::vector<double> _probeScore;
  std::vector<std::uint8_t> _probeFirst;
  std::vector<std::uint32_t> _seenStamp;
  std::vector<std::uint8_t> _seenValue, _agreedValue;
  std::vector<std::uint32_t> _agreed;
  std::uint32_t _stamp = 0;
  std::int64_t _branch = -1;
  std::uint32_t _clockTicks = 0;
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
  auto filled = [&](int x, int y) { return x < static_cast<int>(picture[y].size()) && picture[y][x] == '#'; };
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
