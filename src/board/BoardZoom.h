#pragma once
// Pinch zoom and pan of large boards: the viewport that clips the zoomable board, the board's scale
// and position, the clue strips' contents that follow it, and the line numbers shown at the zoomed
// board's edges. Part of BoardUI, which forwards its zoom calls here.
#include <vector>

#include "board/BoardContext.h"
#include "board/CellUI.h"
#include "board/TouchDispatcher.h"
#include "engine/Math.h"
#include "engine/Node.h"

namespace game {

class BoardZoom {
 public:
  // Makes the viewport (CellsAndLines, with the ScalableBoard inside) and the line-number container
  // under root. ctx is the board's and outlives this.
  void Build(engine::Node* root, const BoardContext& ctx);
  // The clue strips' contents, resized and moved with the board.
  void FollowClues(engine::Node* rowContents, engine::Node* columnContents) {
    _rowContents = rowContents;
    _columnContents = columnContents;
  }

  // A new level: unzoomed, the viewport and the board placed and sized.
  void Reset();
  // After the clues are built: the opening zoom of the layout, at the board's top-left corner.
  void Open();
  // The whole board, or back to the zoom it was shown at before (a closer view when it opened whole).
  void ToggleWholeBoard();
  // The board at this scale with its top-left corner at topLeft (viewport coordinates), kept inside
  // the viewport, clues and line numbers following.
  void SetZoom(float scale, engine::Vec2 topLeft);
  bool CanZoom() const { return MaxZoomScale() > 1.0f; }
  // A line-number label for the thick line `line` (every fifth), value = its index.
  void MakeLineLabel(int value, bool isHorizontal, engine::Node* line);
  void Clear();

  void OnZoomBegan(const MultiTouchEvent& evt);
  void OnZoomMoved(const MultiTouchEvent& evt);
  engine::Rect GetScalableRect() const;
  void UpdateBoardPositionDpad(Vector2Int index);
  engine::Vec2 ConvertToScalable(engine::Vec2 touchPos) const;
  void ZoomBoundChecking(const MultiTouchEvent& evt);
  void ZoomBoundTranslate(engine::Vec2 translatePos);
  void ZoomHintChecking();
  void UpdateZoomTexts();
  float ZoomScale() const;
  float MaxZoomScale() const;

  // Moves the pivot without moving the rectangle on screen (rotation is not compensated), so a zoom
  // can scale about the point under the fingers.
  static void SetPivot(engine::RectTransform& rect, engine::Vec2 pivot);

  engine::Node* Viewport() const { return _viewport; }
  engine::Node* ScalableBoard() const { return _board; }
  const std::vector<ZoomLineText*>& LineTexts() const { return _lineTexts; }
  engine::Vec2 LastZoomCenter() const { return _lastZoomCenter; }

 private:
  bool Ready() const { return _ctx && _ctx->level; }

  const BoardContext* _ctx = nullptr;
  engine::Node* _viewport = nullptr;
  engine::Node* _board = nullptr;
  engine::Node* _labels = nullptr;
  engine::Node* _rowContents = nullptr;
  engine::Node* _columnContents = nullptr;
  std::vector<ZoomLineText*> _lineTexts;
  float _baseZoomScale = 1;
  engine::Vec2 _lastZoomCenter;
  // Where ToggleWholeBoard goes back to from the whole board.
  float _returnScale = 1;
  engine::Vec2 _returnPos;
};

}  // namespace game
