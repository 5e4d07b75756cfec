/*
 * Exercises the clue checks on single lines: the finished runs of normal mode, the states of paper
 * mode, and whether a clue can be placed so that it covers a set of filled cells. Clues are lists
 * of start and length pairs, and rows are written as text that Row turns into one-row grids for
 * BoardLine. Each check has a table of small cases. The placement check is also compared, on
 * random lines, with a slow reference that tries the placements one by one.
 */
#include "board/HintChecks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "puzzle/GameUtils.h"

namespace game {
namespace {

// A row from text: '#' Filled, 'b' BlindFilled, 'x' UserMarked, '!' Wrong, '.' Unfilled.
BoardLine::Grid Row(const std::string& text) {
  std::vector<CellState> row;
  for (char ch : text) {
    switch (ch) {
      case '#': row.push_back(CellState::Filled); break;
      case 'b': row.push_back(CellState::BlindFilled); break;
      case 'x': row.push_back(CellState::UserMarked); break;
      case '!': row.push_back(CellState::Wrong); break;
      default: row.push_back(CellState::Unfilled); break;
    }
  }
  return {row};
}

std::vector<HintData> Clue(std::initializer_list<HintData> runs) { return runs; }

// Bit i of finishedRuns stands for run i, which counts only when its own cells are filled. In
// "##..#" the run at 0 lacks cell 2 and the run at 4 is complete, giving 0b10. In "!###." the
// three filled cells start at 1 instead of 0, so no bit is set.
TEST(HintChecksTest, NormalModeFinishedRunsAndLines) {
  const auto clue = Clue({{0, 3}, {4, 1}});  // 3 1 on 11101
  struct Case {
    const char* row;
    std::uint64_t finished;
    bool done;
  } cases[] = {
      {".....", 0b00, false}, {"###..", 0b01, false}, {"##..#", 0b10, false},
      {"###.#", 0b11, true},  {"###x#", 0b11, true},  {"!###.", 0b00, false},
  };
  for (const auto& c : cases) {
    const auto grid = Row(c.row);
    const auto r = HintChecks::CheckNormal(clue, BoardLine(grid, false, 0));
    EXPECT_EQ(r.finishedRuns, c.finished) << c.row;
    EXPECT_EQ(r.lineDone, c.done) << c.row;
  }
  const auto empty = Row(".....");
  EXPECT_TRUE(HintChecks::CheckNormal({}, BoardLine(empty, false, 0)).lineDone);
}

TEST(HintChecksTest, ColumnsReadDownTheGrid) {
  BoardLine::Grid grid = {{CellState::Unfilled, CellState::Filled},
                          {CellState::Unfilled, CellState::Filled},
                          {CellState::Filled, CellState::Unfilled}};
  const BoardLine column(grid, true, 1);
  // Three rows by two columns, so a length of 2 would mean the line was read across. Column 1 is
  // filled in rows 0 and 1, and the run {1, 2} reaches the empty row 2.
  EXPECT_EQ(column.Length(), 3);
  EXPECT_TRUE(HintChecks::IsRunFilled(column, {0, 2}));
  EXPECT_FALSE(HintChecks::IsRunFilled(column, {1, 2}));
}

// Four blind fills in a row exceed the clue 3 1 and are Wrong, while two are unfinished and stay
// Normal. An empty clue has no text to grey, yet a fill on its line is Wrong.
TEST(HintChecksTest, PaperModeStates) {
  struct Case {
    std::vector<HintData> clue;
    const char* row;
    HintUIState state;
    bool hasText, greyed;
  } cases[] = {
      {{{0, 3}, {4, 1}}, "bb...", HintUIState::Normal, true, false},
      {{{0, 3}, {4, 1}}, "bbbb.", HintUIState::Wrong, true, false},
      {{{0, 3}, {4, 1}}, "bbb.b", HintUIState::Normal, true, true},
      // A matching count, in any position, greys the numbers: the check is by group lengths.
      {{{0, 3}, {4, 1}}, "bbbxb", HintUIState::Normal, true, true},
      {{{1, 1}, {3, 1}, {5, 1}}, ".b.bb..", HintUIState::Wrong, true, false},
      {{{1, 1}, {3, 1}, {5, 1}}, ".b.b.b.", HintUIState::Normal, true, true},
      {{}, ".......", HintUIState::Normal, false, false},
      {{}, "...b...", HintUIState::Wrong, false, false},
      // Filled (not blind) cells are not paper fills and end groups.
      {{{0, 2}}, "#b...", HintUIState::Normal, true, false},
  };
  HintChecks checks;
  for (const auto& c : cases) {
    const auto grid = Row(c.row);
    const auto r = checks.CheckPaper(c.clue, BoardLine(grid, false, 0));
    EXPECT_EQ(r.state, c.state) << c.row;
    EXPECT_EQ(r.hasTextState, c.hasText) << c.row;
    EXPECT_EQ(r.textGreyed, c.greyed) << c.row;
  }
}

TEST(HintChecksTest, IsValidOnListedClues) {
  // The listed starts do not bind the answer: cells 0 and 6 are valid for runs listed at 1, 3 and
  // 5, because runs may move. An empty clue gives false even when no cell is filled.
  struct Case {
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
    EXPECT_EQ(HintChecks::IsValidOnce(c.clue, c.cells, c.size), c.valid) << "cells " << c.cells.size();
  }
}

// Reference: try every placement from the leftmost one, moving the last run first.
bool IsValidByPlacements(const std::vector<HintData>& clue, const std::vector<int>& cells, int size) {
  // Also keeps p[k - 1] below from indexing an empty vector.
  if (clue.empty()) return false;
  std::vector<HintData> p = clue;
  const int k = static_cast<int>(p.size());
  auto pack = [&](int from) {
    for (int i = from; i < k; ++i) p[i].startIndex = i == 0 ? 0 : p[i - 1].startIndex + p[i - 1].length + 1;
  };
  pack(0);
  for (;;) {
    if (p[k - 1].startIndex + p[k - 1].length <= size && GameUtils::IsValid(p, cells)) return true;
    // Steps like an odometer: when a run can't move right without pushing the last one off the
    // line, the run before it moves and the later ones are packed behind it. Two runs of 1 on 4
    // cells go through the starts (0,2), (0,3) and (1,3), then r drops to -1.
    int r = k - 1;
    for (; r >= 0; --r) {
      ++p[r].startIndex;
      pack(r + 1);
      if (p[k - 1].startIndex + p[k - 1].length <= size) break;
    }
    if (r < 0) return false;
  }
}

TEST(HintChecksTest, IsValidAgreesWithTryingEveryPlacement) {
  // The engine's sequence is fixed by the standard and no library distribution is used, so a
  // failing trial number leads back to the same line.
  std::mt19937 rng(1234);
  HintChecks checks;
  int trueCount = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const int size = 1 + static_cast<int>(rng() % 14);
    std::vector<HintData> clue;
    int pos = 0;
    while (pos < size && rng() % 3 != 0) {
      const int len = 1 + static_cast<int>(rng() % std::max(1, (size - pos) / 2 + 1));
      if (pos + len > size) break;
      clue.push_back({pos, len});
      pos += len + 1 + static_cast<int>(rng() % 2);
    }
    std::vector<int> cells;
    for (int i = 0; i < size; ++i) {
      if (rng() % 3 == 0) cells.push_back(i);
    }
    const bool expected = IsValidByPlacements(clue, cells, size);
    trueCount += expected;
    ASSERT_EQ(checks.IsValid(clue, cells, size), expected) << "trial " << trial;
  }
  EXPECT_GT(trueCount, 300);  // both outcomes were exercised
  EXPECT_LT(trueCount, 2700);
}

}  // namespace
}  // namespace game
