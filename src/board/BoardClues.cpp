#include "board/BoardClues.h"

#include <algorithm>
#include <string>

#include "base/Log.h"
#include "board/ClueMetrics.h"
#include "board/VisualConfigs.h"
#include "board/VisualHelper.h"
#include "data/UserSettingData.h"
#include "engine/RectMask.h"
#include "puzzle/LevelRuntimeData.h"
#include "puzzle/UserGameData.h"

namespace game {

namespace {

using clue_metrics::kStripInnerInset;
using clue_metrics::kStripOuterInset;

}  // namespace

void BoardClues::Build(engine::Node* root, const BoardContext& ctx) {
  // Kept by address, so values that BoardUI puts into the context later are seen here; the context
  // has to outlive the clues.
  _ctx = &ctx;
  _rowStrip = engine::Node::Create("HHints", root);
  // The mask sits on the strip while the zoom moves and resizes the Contents child, so clues that
  // slide out of the strip are clipped.
  _rowStrip->AddComponent<engine::RectMask>();
  _rowContents = engine::Node::Create("Contents", _rowStrip);
  _columnStrip = engine::Node::Create("VHints", root);
  _columnStrip->AddComponent<engine::RectMask>();
  _columnContents = engine::Node::Create("Contents", _columnStrip);
}

void BoardClues::Clear() {
  for (engine::Node* container : {_rowContents, _columnContents}) {
    while (container->ChildCount() > 0) engine::DestroyImmediate(container->Child(container->ChildCount() - 1));
  }
  // These point to components on the nodes just destroyed. Once emptied, both counts are 0, so
  // RefreshLines and ShowSelecting touch nothing until the next Setup.
  _rows.clear();
  _columns.clear();
}

void BoardClues::Setup() {
  const VisualConfigs& cfg = *_ctx->configs;
  const VisualHelper& v = *_ctx->helper;
  const LevelRuntimeData& level = *_ctx->level;
  const int rows = level.size.y, columns = level.size.x;
  _rowSeen.assign(rows, false);
  _columnSeen.assign(columns, false);
  HintUIConfig config;
  if (const HintUIConfig* found = cfg.GetHintConfig(rows)) {
    config = *found;
  } else {
    base::Log::Error("[BoardUI] No hintFontConfigs entry for boards of {0} rows; clue sizes are estimated", rows);
    config = cfg.FallbackHintConfig(rows);
  }
  const float hs = config.hintSpace;
  // One font size for both strips, the one the layout chose for the opening view; a clue with too
  // many numbers for its length still shrinks on its own.
  config.fontSize = std::max(6, static_cast<int>(v.HintFontSize));
  config.hSpace = static_cast<int>(clue_metrics::RowSpacing(config.hSpace, static_cast<float>(config.fontSize)));

  // The clues are laid out at the opening zoom, where their numbers have the size chosen above; the
  // zoom scales them down from there (and never up).
  const float z = std::max(v.OpeningZoom, 1.0f);
  // Row strip: one clue per row, level with its cells; anchors split the contents evenly, so the
  // clues follow the contents when the zoom resizes them. Its outer inset keeps clear of the safe
  // area where the strip starts at the screen edge.
  const float outer = kStripOuterInset + std::max(0.0f, v.SafeAreaLeft - v.HorizontalHintStartPos.x);
  PlaceTopLeft(_rowStrip->Rect(), v.HorizontalHintStartPos, {v.HorizontalHintWidth, v.BoardSize.y});
  PlaceTopLeft(_rowContents->Rect(), {0, 0}, {v.HorizontalHintWidth, v.BoardSize.y * z});
  _rowContents->Rect().localScale = {1, 1};
  // Every clue's background before every number: the strip draws as two runs of solid quads and of
  // glyphs rather than switching between them at each clue (a draw call and GL state per switch).
  // Clues never overlap, so the pixels are the same.
  engine::Node* rowBacks = engine::Node::Create("Backgrounds", _rowContents);
  rowBacks->Rect().Stretch();
  auto placeRow = [&](engine::RectTransform& rt, int y) {
    rt.anchorMin = {0, 1 - static_cast<float>(y + 1) / rows};
    rt.anchorMax = {1, 1 - static_cast<float>(y) / rows};
    rt.pivot = {0.5f, 0.5f};
    rt.SetOffsetMin({outer, hs});
    rt.SetOffsetMax({-kStripInnerInset, -hs});
  };
  for (int y = 0; y < rows; ++y) {
    engine::Node* back = engine::Node::Create("RowHintBack_" + std::to_string(y), rowBacks);
    placeRow(back->Rect(), y);
    auto* background = NoRaycast(back->AddComponent<engine::SolidRect>(cfg.hintColorNormal));
    engine::Node* node = engine::Node::Create("RowHint_" + std::to_string(y), _rowContents);
    placeRow(node->Rect(), y);
    auto* hint = node->AddComponent<HintUI>(false);
    hint->Setup(level.horizontalHintData[y], config, cfg, background);
    _rows.push_back(hint);
  }

  PlaceTopLeft(_columnStrip->Rect(), v.VerticalHintStartPos, {v.BoardSize.x, v.VerticalHintHeight});
  PlaceTopLeft(_columnContents->Rect(), {0, 0}, {v.BoardSize.x * z, v.VerticalHintHeight});
  _columnContents->Rect().localScale = {1, 1};
  engine::Node* columnBacks = engine::Node::Create("Backgrounds", _columnContents);
  columnBacks->Rect().Stretch();
  auto placeColumn = [&](engine::RectTransform& rt, int x) {
    rt.anchorMin = {static_cast<float>(x) / columns, 0};
    rt.anchorMax = {static_cast<float>(x + 1) / columns, 1};
    rt.pivot = {0.5f, 0.5f};
    rt.SetOffsetMin({hs, kStripInnerInset});
    rt.SetOffsetMax({-hs, -kStripOuterInset});
  };
  for (int x = 0; x < columns; ++x) {
    engine::Node* back = engine::Node::Create("ColumnHintBack_" + std::to_string(x), columnBacks);
    placeColumn(back->Rect(), x);
    auto* background = NoRaycast(back->AddComponent<engine::SolidRect>(cfg.hintColorNormal));
    engine::Node* node = engine::Node::Create("ColumnHint_" + std::to_string(x), _columnContents);
    placeColumn(node->Rect(), x);
    auto* hint = node->AddComponent<HintUI>(true);
    hint->Setup(level.verticalHintData[x], config, cfg, background);
    _columns.push_back(hint);
  }
}

GridLine BoardClues::RowLine(int y) const { return GridLine(_ctx->game->cellStates, false, y); }
GridLine BoardClues::ColumnLine(int x) const { return GridLine(_ctx->game->cellStates, true, x); }

// Bit k of finishedRuns stands for the k-th number, so a value of 5 with three runs greys numbers
// 0 and 2. The limit of 64 keeps the shift within the width of the mask. This only adds grey and
// never takes it back, so ResetTexts must run before a refresh that should show less.
void BoardClues::ShowProgress(HintUI& hint, const LineRules::Progress& progress, int runs, bool autoCheck) {
  if (autoCheck) {
    for (int k = 0; k < runs && k < 64; ++k) {
      if (progress.finishedRuns & (std::uint64_t{1} << k)) hint.DisableText(k);
    }
  }
  if (!progress.lineDone) return;
  // A finished line is greyed and disabled as a whole even when autoCheck is off.
  hint.SetTextState(true);
  hint.SetState(HintUIState::Disable);
}

// Sets the look both ways on each call, so an edit can also undo it. A match gives greyed numbers
// and Normal, a line that merely still fits gives plain numbers and Normal, and anything else
// gives Wrong.
void BoardClues::ShowBlindCheck(HintUI& hint, const LineRules::BlindCheck& check, bool hasRuns) {
  // A line without runs has no numbers to grey.
  if (hasRuns) hint.SetTextState(check.matchesClue);
  hint.SetState(check.matchesClue || check.fits ? HintUIState::Normal : HintUIState::Wrong);
}

void BoardClues::RefreshRow(int y) {
  const auto& runs = _ctx->level->horizontalHintData[y];
  ShowProgress(*_rows[y], LineRules::CheckProgress(runs, RowLine(y)), static_cast<int>(runs.size()),
               _ctx->settings->autoCheck);
}

void BoardClues::RefreshColumn(int x) {
  const auto& runs = _ctx->level->verticalHintData[x];
  ShowProgress(*_columns[x], LineRules::CheckProgress(runs, ColumnLine(x)), static_cast<int>(runs.size()),
               _ctx->settings->autoCheck);
}

void BoardClues::RefreshRowPaper(int y) {
  const auto& runs = _ctx->level->horizontalHintData[y];
  ShowBlindCheck(*_rows[y], _rules.CheckBlindFills(runs, RowLine(y)), !runs.empty());
}

void BoardClues::RefreshColumnPaper(int x) {
  const auto& runs = _ctx->level->verticalHintData[x];
  ShowBlindCheck(*_columns[x], _rules.CheckBlindFills(runs, ColumnLine(x)), !runs.empty());
}

void BoardClues::RefreshAll() {
  for (int y = 0; y < RowCount(); ++y) RefreshRow(y);
  for (int x = 0; x < ColumnCount(); ++x) RefreshColumn(x);
}

void BoardClues::RefreshAllPaper() {
  for (int y = 0; y < RowCount(); ++y) RefreshRowPaper(y);
  for (int x = 0; x < ColumnCount(); ++x) RefreshColumnPaper(x);
}

void BoardClues::RefreshLines(std::span<const Vector2Int> cells, bool paper, bool revive) {
  if (!_ctx->level) return;
  auto inside = [this](Vector2Int c) { return c.x >= 0 && c.y >= 0 && c.x < ColumnCount() && c.y < RowCount(); };
  // Rows first, then columns, each line once however many of its cells changed.
  std::fill(_rowSeen.begin(), _rowSeen.end(), false);
  std::fill(_columnSeen.begin(), _columnSeen.end(), false);
  for (const Vector2Int& c : cells) {
    if (!inside(c) || _rowSeen[c.y]) continue;
    _rowSeen[c.y] = true;
    if (revive) _rows[c.y]->Revive();
    paper ? RefreshRowPaper(c.y) : RefreshRow(c.y);
  }
  for (const Vector2Int& c : cells) {
    if (!inside(c) || _columnSeen[c.x]) continue;
    _columnSeen[c.x] = true;
    if (revive) _columns[c.x]->Revive();
    paper ? RefreshColumnPaper(c.x) : RefreshColumn(c.x);
  }
}

// Bounds are inclusive and clipped to the board, and each pair must be ascending, or nothing is
// marked. Restoring first takes the Selecting look off lines that a shrinking selection no longer
// covers.
void BoardClues::ShowSelecting(int x0, int x1, int y0, int y1) {
  RestoreStates();
  for (int x = std::max(x0, 0); x <= x1 && x < ColumnCount(); ++x) _columns[x]->SetState(HintUIState::Selecting);
  for (int y = std::max(y0, 0); y <= y1 && y < RowCount(); ++y) _rows[y]->SetState(HintUIState::Selecting);
}

void BoardClues::RestoreStates() {
  for (HintUI* h : _columns) h->RestoreState();
  for (HintUI* h : _rows) h->RestoreState();
}

void BoardClues::ResetTexts() {
  for (HintUI* h : _columns) h->Reset();
  for (HintUI* h : _rows) h->Reset();
}

}  // namespace game
