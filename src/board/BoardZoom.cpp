/*
 * Scales and moves one board node inside a clipping viewport and takes the clue strips and line
 * numbers along. A pinch starts in OnZoomBegan, which puts the board's pivot under the fingers'
 * midpoint; OnZoomMoved then eases the scale towards its target, pans with the first finger and
 * clamps. The toggle and the d-pad work with a top-left pivot instead, where the anchored position
 * is simply the board's corner. Clue strips and labels read the board's resulting rectangle, so
 * they are updated after scale and position have settled.
 */
#include "board/BoardZoom.h"

#include <algorithm>
#include <cfloat>
#include <string>

#include "board/VisualConfigs.h"
#include "board/VisualHelper.h"
#include "engine/RectMask.h"
#include "engine/ui/Text.h"
#include "puzzle/LevelRuntimeData.h"

namespace game {

namespace {

using engine::RectTransform;
using engine::Vec2;

// Pinches shorter than this never zoom until the fingers are this far apart.
constexpr float kPinchBase = 450;
// Share of the remaining distance covered per move event, which smooths the pinch: from scale 1
// with target 2 the board goes to 1.8, then 1.96.
constexpr float kZoomFollow = 0.8f;
// The close-up the whole-board button toggles to on a board that opens whole.
constexpr float kCloseUp = 2;

}  // namespace

void BoardZoom::Build(engine::Node* root, const BoardContext& ctx) {
  _ctx = &ctx;
  _viewport = engine::Node::Create("CellsAndLines", root);
  _viewport->AddComponent<engine::RectMask>();
  _board = engine::Node::Create("ScalableBoard", _viewport);
  // After the board, so the numbers draw over its content.
  _labels = engine::Node::Create("ZoomTexts", _viewport);
  // The labels are siblings of the board, so its scale never enlarges them; they are moved by hand
  // in UpdateZoomTexts.
  _labels->Rect().Stretch();
}

void BoardZoom::Reset() {
  const VisualHelper& v = *_ctx->helper;
  RectTransform& board = _board->Rect();
  PlaceTopLeft(board, {0, 0}, v.BoardSize);
  board.localScale = {1, 1};
  _baseZoomScale = 1;
  PlaceTopLeft(_viewport->Rect(), v.BoardStartPos, v.BoardSize);
}

void BoardZoom::Open() {
  if (!Ready()) return;
  const float z = std::clamp(_ctx->helper->OpeningZoom, 1.0f, MaxZoomScale());
  _returnScale = z > 1.0f ? z : std::min(kCloseUp, MaxZoomScale());
  _returnPos = {0, 0};
  SetZoom(z, {0, 0});
}

// The scale is not clamped here, so callers pass one between 1 and MaxZoomScale(). The pivot goes
// to the top-left corner first, otherwise topLeft would place whatever point the last pinch left
// as pivot. The zero translation only pulls the board back inside its bounds.
void BoardZoom::SetZoom(float scale, Vec2 topLeft) {
  if (!Ready()) return;
  RectTransform& rt = _board->Rect();
  SetPivot(rt, {0, 1});
  rt.localScale = {scale, scale};
  rt.anchoredPosition = topLeft;
  ZoomBoundTranslate({0, 0});
  ZoomHintChecking();
  UpdateZoomTexts();
}

void BoardZoom::ToggleWholeBoard() {
  if (!Ready() || !CanZoom()) return;
  RectTransform& rt = _board->Rect();
  // The small tolerance lets a scale that eased almost down to 1 count as the whole board.
  if (ZoomScale() > 1.0f + 1e-3f) {
    // The pivot is reset before the position is saved, because SetZoom will read _returnPos as the
    // top-left corner.
    SetPivot(rt, {0, 1});
    _returnScale = ZoomScale();
    _returnPos = rt.anchoredPosition;
    SetZoom(1, {0, 0});
  } else {
    SetZoom(std::clamp(_returnScale, 1.0f, MaxZoomScale()), _returnPos);
  }
}

void BoardZoom::Clear() {
  while (_labels->ChildCount() > 0) engine::DestroyImmediate(_labels->Child(_labels->ChildCount() - 1));
  // These pointers refer to components on the nodes just destroyed, so they must go too.
  _lineTexts.clear();
}

void BoardZoom::MakeLineLabel(int value, bool isHorizontal, engine::Node* line) {
  const VisualConfigs& cfg = *_ctx->configs;
  const Vec2 boardSize = _ctx->helper->BoardSize;
  engine::Node* node =
      engine::Node::Create(std::string(isHorizontal ? "RowNumber_" : "ColumnNumber_") + std::to_string(value), _labels);
  RectTransform& rt = node->Rect();
  // Row numbers hang on the viewport's right edge, column numbers on its bottom edge: the clue
  // strips already sit on the other two sides.
  rt.pivot = {0.5f, 0.5f};
  rt.sizeDelta = {value >= 10 ? 46.0f : 34.0f, 30};
  if (isHorizontal) {
    rt.anchorMin = rt.anchorMax = {0, 0};
    // Only x matters here: board width from the left anchor is the right edge. UpdateVisible
    // overwrites y with the line's own height; for column numbers below it is x that gets
    // replaced.
    rt.anchoredPosition = boardSize + cfg.zoomTextHorizontalOffset;
  } else {
    rt.anchorMin = rt.anchorMax = {1, 1};
    rt.anchoredPosition = cfg.zoomTextVerticalOffset - boardSize;
  }
  NoRaycast(node->AddComponent<engine::SolidRect>(engine::Color{1, 1, 1, 0.85f}));
  engine::Node* label = engine::Node::Create("Text", node);
  label->Rect().Stretch();
  auto* text = label->AddComponent<engine::ui::Text>("", 22, cfg.bigLineColor);
  text->bold = true;
  text->alignment = engine::ui::TextAnchor::MiddleCenter;
  text->horizontalOverflow = engine::ui::HorizontalWrap::Overflow;
  text->verticalOverflow = engine::ui::VerticalOverflow::Overflow;
  auto* zoomText = node->AddComponent<ZoomLineText>(text);
  zoomText->Setup(value, isHorizontal, line);
  _lineTexts.push_back(zoomText);
}

// Shifts the position by the scaled distance between the old and new pivot. For a 1000 by 1000
// board at scale 2, going from (0, 1) to (0.5, 0.5) moves the position by (1000, -1000) and the
// rectangle stays put.
void BoardZoom::SetPivot(RectTransform& rect, Vec2 pivot) {
  const Vec2 shift = Vec2::Scale(Vec2::Scale(rect.Size(), rect.localScale), pivot - rect.pivot);
  const Vec2 position = rect.LocalPosition();
  rect.pivot = pivot;
  rect.SetLocalPosition(position + shift);
}

float BoardZoom::ZoomScale() const { return _board->Rect().localScale.x; }

// At the limit ten columns fill the viewport's width: 25 columns allow 2.5. Ten or fewer give 1,
// which means no zoom.
float BoardZoom::MaxZoomScale() const {
  return Ready() ? std::max(1.0f, static_cast<float>(_ctx->level->size.x) / 10.0f) : 1.0f;
}

engine::Rect BoardZoom::GetScalableRect() const {
  const RectTransform& rt = _board->Rect();
  const Vec2 boardSize = _ctx->helper->BoardSize;
  const float s = rt.localScale.x;
  return {rt.anchoredPosition.x - rt.pivot.x * boardSize.x * s, rt.anchoredPosition.y - rt.pivot.y * boardSize.y * s,
          boardSize.x * s, boardSize.y * s};
}

// BoardStartPos.y is measured from the canvas top, negative downwards. With a canvas height of
// 1920 and a start of -500, a touch at height 1000 lies 420 below the viewport's top.
Vec2 BoardZoom::ConvertToScalable(Vec2 p) const {
  const VisualHelper& v = *_ctx->helper;
  return {p.x - v.BoardStartPos.x, v.BoardStartPos.y + v.CanvasSize.y - p.y};
}

void BoardZoom::OnZoomBegan(const MultiTouchEvent& evt) {
  if (!Ready()) return;
  const Vec2 p1 = ConvertToScalable(evt.pos1), p2 = ConvertToScalable(evt.pos2);
  const engine::Rect rect = GetScalableRect();
  _lastZoomCenter = p1;
  _baseZoomScale = ZoomScale();
  // Zoom about the fingers' midpoint; its y is measured downwards, the pivot's upwards.
  const Vec2 mid = (p1 + p2) / 2;
  // For an unzoomed 1000 by 800 board, whose rectangle starts at y -800, a midpoint of (250, 200)
  // gives the pivot (0.25, 0.75).
  SetPivot(_board->Rect(), {(mid.x - rect.x) / rect.width, (-mid.y - rect.y) / rect.height});
}

void BoardZoom::OnZoomMoved(const MultiTouchEvent& evt) {
  if (!Ready()) return;
  const float m = evt.delta.Length();
  const float m0 = evt.baseDelta.Length();
  const float maxScale = MaxZoomScale();
  RectTransform& rt = _board->Rect();
  auto apply = [&rt](float scale) { rt.localScale = {scale, scale}; };
  if (m0 > FLT_MIN) {
    const float current = ZoomScale();
    // A narrow start is measured against kPinchBase instead of its own length, so small finger
    // movements cannot cause large jumps: from 300 apart to 600 gives a factor of 1.33, not 2.
    if (m0 < kPinchBase) {
      if (m > kPinchBase) {
        const float target = std::clamp(m / kPinchBase * _baseZoomScale, 1.0f, maxScale);
        apply(current + (target - current) * kZoomFollow);
      }
    } else {
      const float target = std::clamp(m / m0 * _baseZoomScale, 1.0f, maxScale);
      const float scale = current + (target - current) * kZoomFollow;
      apply(scale);
      // At exactly 1 the board just fills the viewport, so it returns to its resting pivot and
      // position and no pan is applied.
      if (scale == 1.0f) {
        SetPivot(rt, {0, 1});
        rt.anchoredPosition = {0, 0};
        ZoomHintChecking();
        return;
      }
    }
  }
  ZoomBoundChecking(evt);
  ZoomHintChecking();
  UpdateZoomTexts();
}

void BoardZoom::ZoomBoundChecking(const MultiTouchEvent& evt) {
  const Vec2 p = ConvertToScalable(evt.pos1);
  // Converted y runs downwards and anchored y upwards, hence the changed sign.
  ZoomBoundTranslate({p.x - _lastZoomCenter.x, -(p.y - _lastZoomCenter.y)});
  _lastZoomCenter = p;
}

// Moves first, then closes any gap at the viewport's edges. With width 1000 and scale 2, a left
// edge at -1200 puts the right edge at 800, so the board is pushed back by 200. This relies on a
// scale of at least 1; a smaller board could not cover both edges.
void BoardZoom::ZoomBoundTranslate(Vec2 translatePos) {
  RectTransform& rt = _board->Rect();
  rt.anchoredPosition += translatePos;
  const engine::Rect rect = GetScalableRect();
  const Vec2 size = _ctx->helper->BoardSize;
  float dx = 0, dy = 0;
  if (rect.x > 0)
    dx = -rect.x;
  else if (size.x - (rect.x + rect.width) > 0)
    dx = size.x - (rect.x + rect.width);
  if (rect.y + rect.height < 0)
    dy = -(rect.y + rect.height);
  else if (rect.y > -size.y)
    dy = -size.y - rect.y;
  rt.anchoredPosition += Vec2{dx, dy};
}

void BoardZoom::ZoomHintChecking() {
  if (!_rowContents || !_columnContents) return;
  const engine::Rect rect = GetScalableRect();
  const float s = ZoomScale();
  const VisualHelper& v = *_ctx->helper;
  // The clues were laid out at the opening zoom: below it they shrink with the board (so neighbours
  // never overlap), above it they keep their size and only spread out.
  const float opening = std::max(v.OpeningZoom, 1.0f);
  const float k = std::min(s, opening) / opening;
  RectTransform& columns = _columnContents->Rect();
  columns.localScale = {k, k};
  columns.anchoredPosition.x = rect.x;
  // Dividing by k cancels the node's own scale, so the strip's length on screen equals the zoomed
  // board's while its height stays VerticalHintHeight. With an opening zoom of 1.5, scale 1 gives
  // k = 0.67 and scale 3 gives k = 1.
  columns.sizeDelta = {v.BoardSize.x * s / k, v.VerticalHintHeight / k};
  RectTransform& rows = _rowContents->Rect();
  rows.localScale = {k, k};
  rows.anchoredPosition.y = rect.y + rect.height;
  rows.sizeDelta = {v.HorizontalHintWidth / k, v.BoardSize.y * s / k};
}

void BoardZoom::UpdateZoomTexts() {
  const float s = ZoomScale();
  for (ZoomLineText* t : _lineTexts)
    t->UpdateVisible(s, _ctx->configs->zoomTextHorizontalOffset, _ctx->configs->zoomTextVerticalOffset);
}

void BoardZoom::UpdateBoardPositionDpad(Vector2Int index) {
  if (!Ready()) return;
  SetPivot(_board->Rect(), {0, 1});
  const VisualHelper& v = *_ctx->helper;
  const float s = ZoomScale();
  const float c = v.CellSize * s;
  const Vec2 cell = v.GetCellPos(_ctx->level->size, index);
  const Vec2 b = _board->Rect().anchoredPosition;
  const float w = v.BoardSize.x, h = v.BoardSize.y;
  // Left edge of the cell in the viewport, and below it the distance of its top from the
  // viewport's top. In a viewport 1000 wide, a cell of 200 at left 900 needs tx = -100; a cell
  // already whole in view needs no shift.
  const float left = cell.x * s + b.x;
  const float below = -cell.y * s - b.y;
  float tx = 0, ty = 0;
  if (left < 0)
    tx = -left;
  else if (c + left >= w)
    tx = w - (c + left);
  if (below < 0)
    ty = below;
  else if (c + below >= h)
    ty = c + below - h;
  ZoomBoundTranslate({tx, ty});
  ZoomHintChecking();
  UpdateZoomTexts();
}

}  // namespace game
