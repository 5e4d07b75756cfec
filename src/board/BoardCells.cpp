/*
 * Turns the puzzle's cell states into nodes and draws the drag frame, count bubble and lost-heart
 * marker over them. Build makes the lasting nodes, LoadSprites needs those nodes, and Setup needs
 * both, because it hides the bubble component that LoadSprites adds. Clear removes just the cells
 * and lines, so it belongs before another Setup while the other nodes are reused. Updates read
 * level, game state and settings through the shared context at each call, so a state must be
 * changed there before UpdateCell is asked to show it.
 */
#include "board/BoardCells.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/Log.h"
#include "board/VisualConfigs.h"
#include "board/VisualHelper.h"
#include "data/UserSettingData.h"
#include "engine/Tween.h"
#include "engine/ui/Text.h"
#include "puzzle/LevelRuntimeData.h"
#include "puzzle/UserGameData.h"

namespace game {

namespace {

using engine::Color;
using engine::RectTransform;
using engine::Vec2;

// The selection frame image is drawn for a cell of this many units and scaled to the real cell.
constexpr float kSelectionCellSize = 207;
// The count bubble floats this far above the finger.
constexpr float kIndicatorLift = 200;
constexpr float kIndicatorSize = 150;
// The fill edge: a seventh of the cell, never thinner than this.
constexpr float kEdgeShare = 0.14f;
constexpr float kMinEdgeWidth = 4;

engine::Node* Child(const char* name, engine::Node* parent) { return engine::Node::Create(name, parent); }

// A white frame one pixel-border wide around a transparent centre, drawn sliced and tinted per cell.
std::shared_ptr<engine::Sprite> FrameSprite() {
  // An 8 by 8 image with a border of 2 leaves a clear 4 by 4 centre, the part that slicing
  // stretches to the cell's size.
  constexpr int kSide = 8, kBorder = 2;
  std::uint8_t rgba[kSide * kSide * 4] = {};
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const bool edge = x < kBorder || y < kBorder || x >= kSide - kBorder || y >= kSide - kBorder;
      std::uint8_t* p = rgba + (y * kSide + x) * 4;
      p[0] = p[1] = p[2] = 255;
      p[3] = edge ? 255 : 0;
    }
  auto texture = engine::Texture::FromRgba(kSide, kSide, rgba, "fill_edge");
  if (!texture) return nullptr;
  // Point sampling keeps the rim hard; blending would fade its opaque pixels into the clear centre
  // when the image is scaled.
  texture->SetFilter(engine::FilterMode::Point);
  constexpr float b = kBorder;
  return engine::Sprite::Create(texture, {b, b, b, b}, "fill_edge");
}

}  // namespace

void BoardCells::Build(engine::Node* root, engine::Node* board, const BoardContext& ctx) {
  // Keeps the address, not a copy: the context must outlive this object, and later changes to its
  // level or settings are seen without another Build.
  _ctx = &ctx;
  // Creation order is drawing order, later siblings on top: background, cells, lines, selection,
  // heart.
  engine::Node* background = Child("Background", board);
  background->Rect().Stretch();
  NoRaycast(background->AddComponent<engine::SolidRect>(EmptyColor()));
  _cellsRoot = Child("Cells", board);
  _cellsRoot->Rect().Stretch();
  _lines = Child("Lines", board);
  _lines->Rect().Stretch();

  engine::Node* selection = Child("Selection", board);
  _selection = NoRaycast(selection->AddComponent<engine::Image>());
  _selection->type = engine::Image::Type::Sliced;
  selection->SetActive(false);

  _loseHeart = Child("LoseHeart", board);
  NoRaycast(_loseHeart->AddComponent<engine::Image>());
  // The heart stays active and is hidden by a zero scale, which is also where its animation
  // starts.
  _loseHeart->Rect().localScale = {0, 0};

  // The board's outline stays on the viewport's edges while the content zooms under it.
  _frame = Child("Frame", root);
  // SetupLines finds these four nodes again by name, so the names must match there.
  for (const char* side : {"Left", "Right", "Top", "Bottom"})
    NoRaycast(Child(side, _frame)->AddComponent<engine::SolidRect>());

  _indicatorNode = Child("SelectingIndicator", root);
  _indicatorBubble = NoRaycast(_indicatorNode->AddComponent<engine::Image>());
  _indicatorBubble->type = engine::Image::Type::Sliced;
  // The centre pivot makes the position set by SetIndicatorPos the middle of the bubble, which its
  // half-width limits rely on.
  PlaceTopLeft(_indicatorNode->Rect(), {0, 0}, {kIndicatorSize, kIndicatorSize}, {0.5f, 0.5f});
  engine::Node* label = Child("Text", _indicatorNode);
  label->Rect().Stretch();
  _indicatorText = label->AddComponent<engine::ui::Text>("1", 68, Color::White());
  _indicatorText->bold = true;
  _indicatorText->alignment = engine::ui::TextAnchor::MiddleCenter;
  _indicatorText->horizontalOverflow = engine::ui::HorizontalWrap::Overflow;
  _indicatorText->verticalOverflow = engine::ui::VerticalOverflow::Overflow;
}

void BoardCells::LoadSprites(const std::filesystem::path& dir) {
  // The fill sprite doubles as the "already loaded" mark. If it failed to load, the next call
  // tries the whole set again, which is why the bubble component below has a check of its own.
  if (_sprFill) return;
  const VisualConfigs fallback;
  const VisualConfigs& cfg = _ctx->configs ? *_ctx->configs : fallback;
  auto load = [&](const std::string& rel, engine::SpriteBorder border = {}) {
    auto spr = engine::Sprite::Load((dir / rel).string(), border);
    if (!spr) base::Log::Warning("[BoardUI] Missing sprite {0}; drawing a plain quad", rel);
    return spr;
  };
  _sprFill = load(cfg.sprFill);
  _sprMark = load(cfg.sprMark);
  _sprWrong = load(cfg.sprWrong);
  _sprSelectionFill = load("ui/selection_fill.png", {40, 40, 40, 40});
  _sprSelectionMark = load("ui/selection_mark.png", {40, 40, 40, 40});
  _sprIndicatorNormal = load("ui/indicator_normal.png", {44, 44, 44, 44});
  _sprIndicatorCancel = load("ui/indicator_cancel.png", {44, 44, 44, 44});
  _sprHeart = load("ui/heart.png");
  _sprFillEdge = FrameSprite();
  if (auto* heart = _loseHeart->GetComponent<engine::Image>()) heart->sprite = _sprHeart;
  if (!_indicator) {
    // Added here rather than in Build because its constructor takes the two bubble sprites loaded
    // just above.
    _indicator = _indicatorNode->AddComponent<SelectingIndicatorUI>(
        _indicatorBubble, _indicatorText, _sprIndicatorNormal, _sprIndicatorCancel,
        _ctx->configs ? _ctx->configs->indicatorAppearTime : 0.2f,
        _ctx->configs ? _ctx->configs->indicatorPulseTime : 0.2f,
        _ctx->configs ? _ctx->configs->indicatorPulseScale : 1.2f);
    _indicatorNode->SetActive(false);
  }
}

void BoardCells::Clear() {
  // Stops a heart animation still running from the old level before its board is taken down.
  engine::Tweens::KillNode(_loseHeart);
  for (engine::Node* container : {_cellsRoot, _lines}) {
    while (container->ChildCount() > 0) engine::DestroyImmediate(container->Child(container->ChildCount() - 1));
  }
  // These are raw pointers to components on the nodes just destroyed. Emptying the table also
  // makes InBoard refuse every index until the next Setup.
  _cells.clear();
}

void BoardCells::Setup(std::vector<ThickLine>& thickLines) {
  SetupCellUIs();
  UpdateAll();
  SetupLines(thickLines);
  const VisualHelper& v = *_ctx->helper;
  // For example, a cell of 30 would give 42 and is raised to 64, while a cell of 120 would give
  // 168 and is held at 140.
  const float heart = std::clamp(v.CellSize * 1.4f, 64.0f, 140.0f);
  // The pivot at the bottom centre makes the heart grow upward from the point that
  // ShowLoseHeartAnim gives it.
  PlaceTopLeft(_loseHeart->Rect(), {0, 0}, {heart, heart}, {0.5f, 0});
  _loseHeart->Rect().localScale = {0, 0};
  _selection->Node()->SetActive(false);
  _indicator->Hide();
  // Pictures decode at their first draw: the ones play brings up (a drag's frame and bubble, a mark,
  // a mistake and its heart) are decoded and handed to the renderer with the level, not in the
  // frame of the first drag or the first mistake.
  for (const auto* sprite : {&_sprFill, &_sprMark, &_sprWrong, &_sprSelectionFill, &_sprSelectionMark,
                             &_sprIndicatorNormal, &_sprIndicatorCancel, &_sprHeart})
    if (*sprite && (*sprite)->GetTexture()) (*sprite)->GetTexture()->BackendId();
}

void BoardCells::SetupCellUIs() {
  const Vector2Int size = _ctx->level->size;
  const VisualHelper& v = *_ctx->helper;
  const float a = v.CellSize;
  // A cell of 100 gets an edge of 14. A cell of 20 gives 2.8, rounded to 3, and is raised to 4.
  _edgeWidth = std::max(kMinEdgeWidth, std::round(a * kEdgeShare));
  // Must be set before the loop: UpdateCell reads it through NeedsEdgeAt.
  _faintHighlight = CellUI::NeedsEdge(_ctx->settings->highlightColor, EmptyColor());
  _faintPicture.assign(size.y, std::vector<bool>(size.x, false));
  // Sized in full before the loop, since UpdateCell passes through InBoard, which measures this
  // table. Rows come first, so a cell is at [y][x].
  _cells.assign(size.y, std::vector<CellUI*>(size.x, nullptr));
  for (int y = 0; y < size.y; ++y) {
    for (int x = 0; x < size.x; ++x) {
      engine::Node* node = engine::Node::Create("Cell_" + std::to_string(x) + "_" + std::to_string(y), _cellsRoot);
      PlaceTopLeft(node->Rect(), v.GetCellPos(size, {x, y}), {a, a});
      NoRaycast(node->AddComponent<engine::Image>());
      CellUI* cell = node->AddComponent<CellUI>();
      _faintPicture[y][x] = _ctx->level->IsColor(x, y) && CellUI::NeedsEdge(_ctx->level->GetColor(x, y), EmptyColor());
      // Only cells that may need the edge get one: most boards have none, and every node costs a frame.
      if (_faintPicture[y][x] || _faintHighlight) cell->MakeEdge(_sprFillEdge, _edgeWidth);
      _cells[y][x] = cell;
      // Needs the cell stored in the table first. With anim false, a cell that is already Wrong
      // shows its sprite without playing the heart.
      UpdateCell({x, y}, false);
    }
  }
}

engine::Node* BoardCells::MakeLine(const char* name, Vec2 pivot, Vec2 size, Vec2 pos, const Color& color) {
  engine::Node* line = engine::Node::Create(name, _lines);
  PlaceTopLeft(line->Rect(), pos, size, pivot);
  NoRaycast(line->AddComponent<engine::SolidRect>(color));
  return line;
}

void BoardCells::SetupLines(std::vector<ThickLine>& thickLines) {
  const VisualConfigs& cfg = *_ctx->configs;
  const VisualHelper& v = *_ctx->helper;
  const int c = _ctx->level->size.x, r = _ctx->level->size.y;
  const float a = v.CellSize;
  const float b = cfg.boderLineSize;
  const Vec2 boardSize = v.BoardSize;
  thickLines.clear();

  // There is one line more than there are columns. With 10 columns, 0 and 10 are borders, 5 is
  // thick and the others are thin. The ends are tested first because both are multiples of five
  // and would otherwise be listed as inner thick lines.
  for (int i = 0; i <= c; ++i) {
    if (i == 0) {
      // Lies wholly outside the cells, from -b to 0, and runs b past the top and bottom to fill
      // the corners that the horizontal borders leave open.
      MakeLine("VLine_0", {0, 1}, {b, boardSize.y + 2 * b}, {-b, b}, cfg.bigLineColor);
    } else if (i == c) {
      MakeLine("VLine_End", {1, 1}, {b, boardSize.y + 2 * b}, {a * c + b, b}, cfg.bigLineColor);
    } else if (i % 5 == 0) {
      thickLines.push_back(
          {i, false, MakeLine("VLine", {0.5f, 1}, {cfg.bigLineSize, boardSize.y}, {a * i, 0}, cfg.bigLineColor)});
    } else {
      MakeLine("VLine", {0.5f, 1}, {cfg.smallLineSize, boardSize.y}, {a * i, 0}, cfg.smallLineColor);
    }
  }
  for (int i = 0; i <= r; ++i) {
    if (i == 0) {
      MakeLine("HLine_0", {0, 1}, {boardSize.x, b}, {0, b}, cfg.bigLineColor);
    } else if (i == r) {
      // Positions go down as negative y. With cells of 40, 10 rows and a border of 4, the bottom
      // pivot sits at -404 and the line covers -404 to -400, just below the last row.
      MakeLine("HLine_End", {0, 0}, {boardSize.x, b}, {0, -a * r - b}, cfg.bigLineColor);
    } else if (i % 5 == 0) {
      thickLines.push_back(
          {i, true, MakeLine("HLine", {0, 0.5f}, {boardSize.x, cfg.bigLineSize}, {0, -a * i}, cfg.bigLineColor)});
    } else {
      MakeLine("HLine", {0, 0.5f}, {boardSize.x, cfg.smallLineSize}, {0, -a * i}, cfg.smallLineColor);
    }
  }
  // Thick lines over the thin ones.
  for (const ThickLine& t : thickLines) t.line->SetAsLastSibling();

  // The outline over the viewport's edges, the same as the board's own border at scale 1.
  PlaceTopLeft(_frame->Rect(), v.BoardStartPos, boardSize);
  // Moves and recolours the nodes made by Build, so a new level adds none to the frame.
  auto side = [&](const char* name, Vec2 pivot, Vec2 size, Vec2 pos) {
    engine::Node* n = _frame->Find(name);
    PlaceTopLeft(n->Rect(), pos, size, pivot);
    n->GetComponent<engine::SolidRect>()->color = cfg.bigLineColor;
  };
  side("Left", {0, 1}, {b, boardSize.y + 2 * b}, {-b, b});
  side("Right", {1, 1}, {b, boardSize.y + 2 * b}, {boardSize.x + b, b});
  side("Top", {0, 1}, {boardSize.x, b}, {0, b});
  side("Bottom", {0, 0}, {boardSize.x, b}, {0, -boardSize.y - b});
}

// ---- cells -------------------------------------------------------------------------------------------

Color BoardCells::FillColor(Vector2Int index) const {
  const UserSettingData& settings = *_ctx->settings;
  // Blind fills never take the picture's colour: over an empty pixel that colour is transparent,
  // which would give paper-mode mistakes away at once.
  if (_ctx->game->cellStates[index.y][index.x] == CellState::BlindFilled) return settings.highlightColor;
  return settings.colorMode ? _ctx->level->GetColor(index.x, index.y) : settings.highlightColor;
}

// Repeats the choice made in FillColor between highlight and picture colour, then looks up the
// flag for that colour. The two rules must change together, or a faint fill could lose its edge.
bool BoardCells::NeedsEdgeAt(Vector2Int index) const {
  const bool highlight =
      !_ctx->settings->colorMode || _ctx->game->cellStates[index.y][index.x] == CellState::BlindFilled;
  return highlight ? _faintHighlight : _faintPicture[index.y][index.x];
}

// Measures the cell table rather than the level, so it also answers false before Setup and after
// Clear. The y test must come before the row is indexed.
bool BoardCells::InBoard(Vector2Int index) const {
  return _ctx->level && index.x >= 0 && index.y >= 0 && index.y < static_cast<int>(_cells.size()) &&
         index.x < static_cast<int>(_cells[index.y].size());
}

void BoardCells::UpdateCell(Vector2Int index, bool anim) {
  if (!InBoard(index)) return;
  CellUI* cell = _cells[index.y][index.x];
  engine::Node* node = cell->Node();
  const CellState state = _ctx->game->cellStates[index.y][index.x];
  if (state == CellState::Unfilled) {
    // An empty cell is a switched-off node, so the board's background shows through.
    node->SetActive(false);
    return;
  }
  node->SetActive(true);
  // The node is reused between states; without this a mark or mistake would keep the tint of an
  // earlier fill.
  cell->SetColor(Color::White());
  switch (state) {
    case CellState::Filled:
    case CellState::BlindFilled: {
      const Color tint = FillColor(index);
      cell->SetSprite(_sprFill);
      cell->SetColor(tint);
      cell->ShowEdge(NeedsEdgeAt(index), CellUI::EdgeColor(tint));
      // Returns so as not to reach the shared line at the end, which hides the edge for marks and
      // mistakes.
      return;
    }
    case CellState::UserMarked:
    case CellState::AutoMarked: cell->SetSprite(_sprMark); break;
    case CellState::Wrong:
      if (anim) ShowLoseHeartAnim(index);
      cell->SetSprite(_sprWrong);
      break;
    case CellState::Unfilled: break;
  }
  cell->ShowEdge(false, Color::Clear());
}

void BoardCells::UpdateAll() {
  if (!_ctx->level) return;
  for (int y = 0; y < _ctx->level->size.y; ++y)
    for (int x = 0; x < _ctx->level->size.x; ++x) UpdateCell({x, y}, false);
}

void BoardCells::UpdateColors() {
  if (!_ctx->level) return;
  const bool faint = CellUI::NeedsEdge(_ctx->settings->highlightColor, EmptyColor());
  // Runs just on the change from strong to faint, because SetupCellUIs gives all cells an edge
  // when the highlight starts out faint.
  if (faint && !_faintHighlight) {
    // A highlight colour close to white: every cell may now need the edge.
    for (auto& row : _cells)
      for (CellUI* cell : row) cell->MakeEdge(_sprFillEdge, _edgeWidth);
  }
  // Stored before the loop, which reads it through NeedsEdgeAt.
  _faintHighlight = faint;
  for (int y = 0; y < _ctx->level->size.y; ++y) {
    for (int x = 0; x < _ctx->level->size.x; ++x) {
      const CellState s = _ctx->game->cellStates[y][x];
      // Marks and mistakes are drawn with a white tint, so no colour setting affects them.
      if (s != CellState::Filled && s != CellState::BlindFilled) continue;
      const Color tint = FillColor({x, y});
      _cells[y][x]->SetColor(tint);
      _cells[y][x]->ShowEdge(NeedsEdgeAt({x, y}), CellUI::EdgeColor(tint));
    }
  }
}

void BoardCells::ShowLoseHeartAnim(Vector2Int index) {
  if (!InBoard(index)) return;
  engine::Node* heart = _loseHeart;
  // One heart serves the whole board. A second mistake within the 1.5 seconds of the animation
  // (0.35 + 1.0 + 0.15) cuts the first short and starts again from zero at the new cell.
  engine::Tweens::KillNode(heart);
  heart->Rect().localScale = {0, 0};
  const VisualHelper& v = *_ctx->helper;
  heart->Rect().anchoredPosition = v.GetCellPos(_ctx->level->size, index) + Vec2{v.CellSize * 0.5f, 0};
  heart->SetAsLastSibling();
  auto seq = engine::Tweens::NewSequence();
  seq.Append(engine::Tweens::Scale(heart, 1.0f, 0.35f).SetEase(engine::Ease::OutBack));
  seq.AppendInterval(1.0f);
  seq.Append(engine::Tweens::Scale(heart, 0.0f, 0.15f));
  seq.SetLink(heart);
}

// ---- selection ---------------------------------------------------------------------------------------

void BoardCells::ShowSelection(Vector2Int start, Vector2Int end, bool isFill) {
  // A selection runs along one axis, so either coordinate being smaller means the drag went
  // backwards. From (6, 2) to (3, 2), first becomes (3, 2), with 4 columns and 1 row.
  const bool endFirst = end.x < start.x || end.y < start.y;
  const Vector2Int first = endFirst ? end : start;
  const Vector2Int last = endFirst ? start : end;
  const int columns = std::abs(last.x - first.x) + 1;
  const int rows = std::abs(last.y - first.y) + 1;

  engine::Node* node = _selection->Node();
  node->SetActive(true);
  RectTransform& rt = node->Rect();
  const VisualHelper& v = *_ctx->helper;
  // The frame is sized in image units and then scaled as a whole, which keeps its sliced border in
  // proportion to the cell. With cells of 69 the scale is 1/3, so 4 columns are 828 units wide and
  // appear as 276.
  const float scale = v.CellSize / kSelectionCellSize;
  PlaceTopLeft(rt, v.GetSelectionCellPos(_ctx->level->size, first),
               {columns * kSelectionCellSize, rows * kSelectionCellSize});
  rt.localScale = {scale, scale};
  _selection->sprite = isFill ? _sprSelectionFill : _sprSelectionMark;
}

void BoardCells::HideSelection() {
  _selection->Node()->SetActive(false);
  // The bubble component exists only after LoadSprites, while the frame exists from Build on.
  if (_indicator) _indicator->Hide();
}

void BoardCells::ShowSelectingIndicator(const std::string& value, Vec2 touchPos, bool isFillColor) {
  _indicator->Show(value, isFillColor);
  SetIndicatorPos(touchPos);
}

void BoardCells::ShowCancelIndicator(Vec2 touchPos) {
  static const std::string kCancel = "<b>X";
  // Compared before Show replaces the text, so the pulse plays on entering the cancel state and
  // not again on each further call.
  if (_indicator->CurrentText() != kCancel) _indicator->PulseAnim();
  _indicator->Show(kCancel, false);
  SetIndicatorPos(touchPos);
}

void BoardCells::SetIndicatorPos(Vec2 pos) {
  const VisualHelper& v = *_ctx->helper;
  RectTransform& rt = _indicator->GetRect();
  const float w = rt.sizeDelta.x;
  // Bounds written out so that a tiny canvas never inverts them.
  const float x = std::max(w / 2, std::min(pos.x, v.CanvasSize.x - w / 2));
  // Touch y counts up from the bottom, while the bubble is placed downward from the top. On a
  // canvas 1920 high, a touch at 1000 gives 1000 - 1920 + 200 = -720. A touch at 1900 gives 180
  // and is held at -75 for a bubble of 150 with no safe area. If the limits cross, the lower one
  // wins.
  const float y =
      std::max(-(v.CanvasSize.y - w / 2), std::min(pos.y - v.CanvasSize.y + kIndicatorLift, -w / 2 - v.SafeAreaTop));
  rt.anchoredPosition = {x, y};
}

}  // namespace game
