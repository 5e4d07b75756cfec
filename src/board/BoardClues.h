#pragma once
// The two clue strips of the board: one HintUI per row (left of the board) and per column (above it),
// built for a level and refreshed as cells change. Whether a run or line is finished, or a paper-mode
// line still possible, is the puzzle module's answer (LineRules); this part only picks the looks.
// Part of BoardUI, which forwards its clue calls here.
#include <span>
#include <vector>

#include "board/BoardContext.h"
#include "board/HintUI.h"
#include "puzzle/HintData.h"
#include "puzzle/LineRules.h"

namespace game {

class BoardClues {
 public:
  // Makes the two masked strips (HHints, VHints) and their Contents under root.
  void Build(engine::Node* root, const BoardContext& ctx);
  // One clue per line of the level; after the zoom has reset.
  void Setup();
  void Clear();

  // Normal mode: finished numbers greyed (with autoCheck), a finished line disabled.
  void RefreshRow(int y);
  void RefreshColumn(int x);
  // Paper mode: numbers greyed when the blind fills match the clue; Wrong when no placement fits them.
  void RefreshRowPaper(int y);
  void RefreshColumnPaper(int x);
  void RefreshAll();
  void RefreshAllPaper();
  // The rows and then the columns of the cells, each line once.
  // revive: the cells were taken back, so a finished line may be unfinished again.
  void RefreshLines(std::span<const Vector2Int> cells, bool paper, bool revive = false);

  // Covered lines of a selection show Selecting; Restore brings back every clue's last state.
  void ShowSelecting(int x0, int x1, int y0, int y1);
  void RestoreStates();
  // autoCheck changed: forget the greyed numbers and refresh in normal mode.
  void ResetTexts();

  // How a clue shows the answers. Plain functions of the answer, so tests can drive them directly.
  static void ShowProgress(HintUI& hint, const LineRules::Progress& progress, int runs, bool autoCheck);
  static void ShowBlindCheck(HintUI& hint, const LineRules::BlindCheck& check, bool hasRuns);

  HintUI* Row(int y) const { return _rows[y]; }
  HintUI* Column(int x) const { return _columns[x]; }
  int RowCount() const { return static_cast<int>(_rows.size()); }
  int ColumnCount() const { return static_cast<int>(_columns.size()); }
  engine::Node* RowContents() const { return _rowContents; }
  engine::Node* ColumnContents() const { return _columnContents; }

 private:
  GridLine RowLine(int y) const;
  GridLine ColumnLine(int x) const;

  const BoardContext* _ctx = nullptr;
  engine::Node* _rowStrip = nullptr;
  engine::Node* _columnStrip = nullptr;
  engine::Node* _rowContents = nullptr;
  engine::Node* _columnContents = nullptr;
  std::vector<HintUI*> _rows;
  std::vector<HintUI*> _columns;

  // Scratch space for refreshes during play.
  LineRules _rules;
  std::vector<bool> _rowSeen, _columnSeen;
};

}  // namespace game
