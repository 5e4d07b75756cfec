/*
 * Pins how single lines of a nonogram are judged: which runs are finished, whether paper fills can
 * still become the clue, and which cells the clue forces. Tables with answers worked by hand cover
 * the chosen edge cases, and for CanCover, Fits and Settle random lines are also compared with
 * slow references that try every placement. Clues for LineRules are {startIndex, length} pairs;
 * some checks hold a run to its start, while others let the runs slide and use only their lengths
 * and order. LineFit takes bare lengths.
 */
#include "puzzle/LineRules.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "puzzle/LevelRuntimeData.h"
#include "puzzle/UserGameData.h"
#include "puzzle/rules_fixtures/RulesHarness.h"

namespace game {
namespace {

// A row from text: '#' Filled, 'b' BlindFilled, 'x' UserMarked, '!' Wrong, '.' Unfilled.
GridLine::Grid Row(const std::string& text) {
  std::vector<CellState> row;
  for (char ch : text) {
    switch (ch) {
      case '#': row.push_back(CellState::Filled); break;
      case 'b': row.push_back(CellState::BlindFilled); break;
      case 'x': row.push_back(CellState::UserMarked); break;
      case '!': row.push_back(CellState::Wrong); break;
      // Any character not listed above counts as Unfilled, not just the dot.
      default: row.push_back(CellState::Unfilled); break;
    }
  }
  // The grid has this one row, so the tests read it as row 0.
  return {row};
}

// Gives a braced list a type, so that a test can hold the clue in an auto variable.
std::vector<HintData> Clue(std::initializer_list<HintData> runs) { return runs; }

TEST(LineRulesTest, NormalModeFinishedRunsAndLines) {
  const auto clue = Clue({{0, 3}, {4, 1}});  // 3 1 on 11101
  struct Case {
    const char* row;
    // Bit i stands for run i in clue order: "##..#" finishes only the second run, hence 0b10. Runs
    // are checked at their own start, so "!###." finishes nothing although three filled cells
    // stand together, because the 3 belongs on cells 0 to 2.
    std::uint64_t finished;
    bool done;
  } cases[] = {
      {".....", 0b00, false}, {"###..", 0b01, false}, {"##..#", 0b10, false},
      {"###.#", 0b11, true},  {"###x#", 0b11, true},  {"!###.", 0b00, false},
  };
  for (const auto& c : cases) {
    const auto grid = Row(c.row);
    const auto r = LineRules::CheckProgress(clue, GridLine(grid, false, 0));
    EXPECT_EQ(r.finishedRuns, c.finished) << c.row;
    EXPECT_EQ(r.lineDone, c.done) << c.row;
  }
  // A line without runs has nothing to wait for and is done from the start.
  const auto empty = Row(".....");
  EXPECT_TRUE(LineRules::CheckProgress({}, GridLine(empty, false, 0)).lineDone);
}

TEST(LineRulesTest, ColumnsReadDownTheGrid) {
  GridLine::Grid grid = {{CellState::Unfilled, CellState::Filled},
                         {CellState::Unfilled, CellState::Filled},
                         {CellState::Filled, CellState::Unfilled}};
  // Column 1 reads Filled, Filled, Unfilled from the top, so a run of 2 is filled from row 0 but
  // not from row 1.
  const GridLine column(grid, true, 1);
  EXPECT_EQ(column.Length(), 3);
  EXPECT_TRUE(LineRules::IsRunFilled(column, {0, 2}));
  EXPECT_FALSE(LineRules::IsRunFilled(column, {1, 2}));
}

TEST(LineRulesTest, BlindFillsAgainstTheClue) {
  struct Case {
    std::vector<HintData> clue;
    const char* row;
    // matches means the groups are the clue's runs already; fits means they can still grow into
    // them. With 3 1, "bb..." fits because the 2 can become the 3, but "bbbb." holds a group
    // longer than either run.
    bool matches, fits;
  } cases[] = {
      {{{0, 3}, {4, 1}}, "bb...", false, true},
      {{{0, 3}, {4, 1}}, "bbbb.", false, false},
      {{{0, 3}, {4, 1}}, "bbb.b", true, true},
      // A matching count, in any position, matches: the check is by group lengths.
      {{{0, 3}, {4, 1}}, "bbbxb", true, true},
      {{{0, 3}, {4, 1}}, "b.bbb", false, false},  // right lengths, wrong order
      {{{1, 1}, {3, 1}, {5, 1}}, ".b.bb..", false, false},
      {{{1, 1}, {3, 1}, {5, 1}}, ".b.b.b.", true, true},
      {{}, ".......", true, true},
      {{}, "...b...", false, false},
      // Filled (not blind) cells are not paper fills and end groups.
      {{{0, 2}}, "#b...", false, true},
  };
  // One object serves all the cases, so anything it carried over from an earlier line could show
  // up as a wrong answer.
  LineRules rules;
  for (const auto& c : cases) {
    const auto grid = Row(c.row);
    const auto r = rules.CheckBlindFills(c.clue, GridLine(grid, false, 0));
    EXPECT_EQ(r.matchesClue, c.matches) << c.row;
    EXPECT_EQ(r.fits, c.fits) << c.row;
  }
}

TEST(LineRulesTest, CanCoverListedCells) {
  struct Case {
    // The cells that one placement of the runs has to cover together. The start positions in the
    // clue do not bind: {0, 2} covers cells 8 and 9 by sliding right. For 1 1 1 on 7 cells, {0, 6}
    // works with runs at 0, 2 and 6, while {1, 3, 4} would need a run of 2.
    std::vector<HintData> clue;
    std::vector<int> cells;
    int size;
    bool valid;
  } cases[] = {
      {{{0, 3}, {4, 1}}, {0, 1}, 5, true},
      {{{0, 3}, {4, 1}}, {0, 1, 2, 3}, 5, false},
      {{{0, 3}, {4, 1}}, {4}, 5, true},
      {{{0, 3}, {4, 1}}, {3, 4}, 5, false},  // the 1 would have to touch the 3
      {{{1, 1}, {3, 1}, {5, 1}}, {1, 3, 4}, 7, false},
      {{{1, 1}, {3, 1}, {5, 1}}, {0, 6}, 7, true},
      {{{1, 1}, {3, 1}, {5, 1}}, {}, 7, true},
      {{}, {}, 7, false},
      {{}, {2}, 7, false},
      {{{0, 2}}, {0, 1, 2}, 10, false},
      {{{0, 2}}, {8, 9}, 10, true},
      {{{0, 2}}, {10}, 10, false},  // outside the line
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LineRules::CanCoverOnce(c.clue, c.cells, c.size), c.valid) << "cells " << c.cells.size();
  }
}

// Reference: try every placement from the leftmost one, moving the last run first.
bool CanCoverByPlacements(const std::vector<HintData>& clue, const std::vector<int>& cells, int size) {
  // An empty clue gives false even when no cells are asked for, the same answer the table above
  // expects of CanCoverOnce.
  if (clue.empty()) return false;
  std::vector<HintData> p = clue;
  const int k = static_cast<int>(p.size());
  // Puts the runs from the given one onwards as far left as they go, one empty cell after the run
  // before. For 3 1 the starts become 0 and 4, whatever positions the clue came with.
  auto pack = [&](int from) {
    for (int i = from; i < k; ++i) p[i].startIndex = i == 0 ? 0 : p[i - 1].startIndex + p[i - 1].length + 1;
  };
  pack(0);
  for (;;) {
    // The runs stay in order, so the end of the last one tells whether the whole placement is
    // inside the line.
    if (p[k - 1].startIndex + p[k - 1].length <= size && LineRules::CoversAll(p, cells)) return true;
    int r = k - 1;
    // Counts like an odometer: move the last run one cell, and if it leaves the line, move the run
    // before it and pack the rest behind. For 1 1 on 4 cells the starts go (0, 2), (0, 3), (1, 3),
    // and then r drops below 0 and the search ends.
    for (; r >= 0; --r) {
      ++p[r].startIndex;
      pack(r + 1);
      if (p[k - 1].startIndex + p[k - 1].length <= size) break;
    }
    if (r < 0) return false;
  }
}

TEST(LineRulesTest, CanCoverAgreesWithTryingEveryPlacement) {
  // A fixed seed and plain remainders give the same trials on every run and platform, which the
  // standard distributions do not promise. A failing trial can be found again by its number.
  std::mt19937 rng(1234);
  LineRules rules;
  int trueCount = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const int size = 1 + static_cast<int>(rng() % 14);
    std::vector<HintData> clue;
    int pos = 0;
    while (pos < size && rng() % 3 != 0) {
      const int len = 1 + static_cast<int>(rng() % std::max(1, (size - pos) / 2 + 1));
      if (pos + len > size) break;
      clue.push_back({pos, len});
      // At least one empty cell follows each run, sometimes two, so the clue is a valid placement
      // in itself.
      pos += len + 1 + static_cast<int>(rng() % 2);
    }
    std::vector<int> cells;
    for (int i = 0; i < size; ++i) {
      if (rng() % 3 == 0) cells.push_back(i);
    }
    const bool expected = CanCoverByPlacements(clue, cells, size);
    trueCount += expected;
    ASSERT_EQ(rules.CanCover(clue, cells, size), expected) << "trial " << trial;
  }
  EXPECT_GT(trueCount, 300);  // both outcomes were exercised
  EXPECT_LT(trueCount, 2700);
}

TEST(LineRulesTest, LineCompletionLooksOnlyAtTheCluesCells) {
  LevelRuntimeData level(fixtures::MakePicture("l", {"##.#",  //
                                                     "....",  //
                                                     "#..#"}));
  UserGameData game;
  fixtures::SetGrid(game, {"##x#",  //
                           "..!.",  //
                           "#..."});
  EXPECT_TRUE(LineRules::IsRowCompleted(level, game, 0));   // marks between runs do not matter
  EXPECT_TRUE(LineRules::IsRowCompleted(level, game, 1));   // no runs: complete whatever is there
  EXPECT_FALSE(LineRules::IsRowCompleted(level, game, 2));  // (3,2) still open
  EXPECT_TRUE(LineRules::IsColumnCompleted(level, game, 0));
  // The picture has nothing in column 2, so the mark and the wrong cell there do not count against
  // it.
  EXPECT_TRUE(LineRules::IsColumnCompleted(level, game, 2));
  EXPECT_FALSE(LineRules::IsColumnCompleted(level, game, 3));
  EXPECT_FALSE(LineRules::IsRowCompleted(level, game, 3)) << "outside the board";
  EXPECT_FALSE(LineRules::IsColumnCompleted(level, game, -1)) << "outside the board";

  fixtures::SetGrid(game, {"##b#", "....", "#..b"});
  EXPECT_FALSE(LineRules::IsRowCompleted(level, game, 2)) << "a blind fill is not a fill";

  game.cellStates[2].resize(2);  // a damaged record: the column reads past the short row
  EXPECT_FALSE(LineRules::IsColumnCompleted(level, game, 3));
}

// Here the runs are taken where they stand and do not slide. An empty list of cells is covered by
// anything.
TEST(LineRulesTest, InsideAndCoversAllAgainstPlacedRuns) {
  const std::vector<HintData> runs{{1, 2}, {5, 1}};  // cells 1, 2 and 5
  EXPECT_FALSE(LineRules::IsInside(runs, 0));
  EXPECT_TRUE(LineRules::IsInside(runs, 2));
  EXPECT_FALSE(LineRules::IsInside(runs, 3));
  EXPECT_TRUE(LineRules::IsInside(runs, 5));
  EXPECT_TRUE(LineRules::CoversAll(runs, std::vector<int>{1, 5}));
  EXPECT_FALSE(LineRules::CoversAll(runs, std::vector<int>{1, 4}));
  EXPECT_TRUE(LineRules::CoversAll(runs, std::vector<int>{}));
}

// The solver's line step and the clue checks read the same tables: what Settle fixes must agree
// with every placement Fits accepts.
TEST(LineRulesTest, SettleFixesOnlyWhatEveryPlacementAgreesOn) {
  struct Case {
    std::vector<int> runs;
    const char* line;     // '?' unknown, '#' filled, '.' empty
    const char* settled;  // expected, or nullptr when nothing fits
  } cases[] = {
      {{3}, "????", "?##?"}, {{2, 1}, "????", "##.#"}, {{1}, "?#??", ".#.."},    {{2}, "#.??", nullptr},
      {{}, "??#?", nullptr}, {{}, "????", "...."},     {{1, 1}, "?.??", "#.??"},  // the first 1 has nowhere else to go
  };
  auto code = [](char ch) { return ch == '#' ? LineFit::kFilled : ch == '.' ? LineFit::kEmpty : LineFit::kUnknown; };
  LineFit fit;
  for (const auto& c : cases) {
    std::vector<std::uint8_t> cells;
    for (const char* p = c.line; *p; ++p) cells.push_back(code(*p));
    const int n = static_cast<int>(cells.size());
    EXPECT_EQ(fit.Fits(c.runs, cells.data(), n), c.settled != nullptr) << c.line;
    // Settle writes its result into the cells, so Fits has to be asked first, while they still
    // hold the line as given.
    const bool ok = fit.Settle(c.runs, cells.data(), n);
    ASSERT_EQ(ok, c.settled != nullptr) << c.line;
    // After a failure the contents of the cells are not part of what is tested.
    if (!ok) continue;
    std::string out;
    for (auto v : cells) out += v == LineFit::kFilled ? '#' : v == LineFit::kEmpty ? '.' : '?';
    EXPECT_EQ(out, c.settled) << c.line;
  }
}

// Every placement of the runs in a line of n cells, as filled masks.
void Placements(const std::vector<int>& runs, std::size_t j, int from, int n, std::uint32_t mask,
                std::vector<std::uint32_t>& out) {
  // With no runs left the mask is complete. An empty clue thus yields one placement, the all-empty
  // line, and not an empty list.
  if (j == runs.size()) {
    out.push_back(mask);
    return;
  }
  for (int a = from; a + runs[j] <= n; ++a) {
    // Bit i is cell i: a run of 3 at cell 2 gives 0b111 << 2, or 0b11100.
    const std::uint32_t run = ((1u << runs[j]) - 1) << a;
    Placements(runs, j + 1, a + runs[j] + 1, n, mask | run, out);
  }
}

// The windowed tables against trying every placement: long runs, many short ones, lines packed
// tight and loose, and lines whose known cells leave nothing or one placement.
TEST(LineRulesTest, SettleAgreesWithTryingEveryPlacement) {
  std::mt19937 rng(77);
  LineFit fit;
  int fitting = 0, settledSome = 0;
  for (int trial = 0; trial < 20000; ++trial) {
    const int n = static_cast<int>(rng() % 17);
    std::vector<int> runs;
    // The maximum with 1 avoids a remainder by zero when n is 0. Drawing the longest length anew
    // for each trial gives some lines only short runs and others long ones.
    const int maxLen = 1 + static_cast<int>(rng() % std::max(1, n));
    // Starting at -1 cancels the gap before the first run: a 3 brings used to 3, and a 2 after it
    // to 6, gap included. Runs that pass the check below fit the line as long as no cell is known.
    for (int used = -1; rng() % 4 != 0;) {
      const int len = 1 + static_cast<int>(rng() % maxLen);
      if (used + 1 + len > n) break;
      runs.push_back(len);
      used += 1 + len;
    }
    std::vector<std::uint32_t> all;
    Placements(runs, 0, 0, n, 0, all);
    // Known cells: sometimes copied from one placement (so something fits), sometimes at random.
    std::vector<std::uint8_t> cells(n, LineFit::kUnknown);
    const bool fromPlacement = !all.empty() && rng() % 2 == 0;
    const std::uint32_t pick = fromPlacement ? all[rng() % all.size()] : 0;
    for (int i = 0; i < n; ++i) {
      if (rng() % 3 != 0) continue;
      const bool filled = fromPlacement ? ((pick >> i) & 1) != 0 : rng() % 2 == 0;
      cells[i] = filled ? LineFit::kFilled : LineFit::kEmpty;
    }
    // canFill collects the cells that some fitting placement fills, canClear those that some
    // leaves empty. A cell in both is open; a cell in only one is forced. The bits that ~m sets
    // beyond the line are not read.
    std::uint32_t canFill = 0, canClear = 0;
    bool any = false;
    for (const std::uint32_t m : all) {
      bool ok = true;
      for (int i = 0; i < n && ok; ++i) {
        const bool f = ((m >> i) & 1) != 0;
        ok = !(cells[i] == LineFit::kFilled && !f) && !(cells[i] == LineFit::kEmpty && f);
      }
      if (!ok) continue;
      any = true;
      canFill |= m;
      canClear |= ~m;
    }
    SCOPED_TRACE("trial " + std::to_string(trial));
    ASSERT_EQ(fit.Fits(runs, cells.data(), n), any);
    auto settled = cells;
    ASSERT_EQ(fit.Settle(runs, settled.data(), n), any);
    if (!any) continue;
    ++fitting;
    for (int i = 0; i < n; ++i) {
      const bool f = ((canFill >> i) & 1) != 0, c = ((canClear >> i) & 1) != 0;
      const std::uint8_t settledAs = f ? std::uint8_t{LineFit::kFilled} : std::uint8_t{LineFit::kEmpty};
      // An open cell must come back as it was given. It can only be unknown, since a known cell
      // rules out the placements that disagree with it.
      const std::uint8_t want = f && c ? cells[i] : settledAs;
      ASSERT_EQ(settled[i], want) << "cell " << i;
      settledSome += settled[i] != cells[i];
    }
  }
  // These floors make sure the random lines reach both interesting outcomes; if nearly nothing
  // fitted, the loop above would prove little.
  EXPECT_GT(fitting, 5000);
  EXPECT_GT(settledSome, 5000);
}

}  // namespace
}  // namespace game
