#include "board/BoardUI.h"

#include "platform/Assets.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "BuildInfo.h"
#include "board/VisualConfigs.h"
#include "board/VisualHelper.h"
#include "base/Locator.h"
#include "base/Log.h"
#include "core/Signals.h"
#include "data/DataSystem.h"
#include "data/UserSettingData.h"
#include "engine/RectMask.h"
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
// Pinches shorter than this never zoom until the fingers are this far apart.
constexpr float kPinchBase = 450;
constexpr float kZoomFollow = 0.8f;
// The clue strips keep this much air towards the screen edge and the board.
constexpr float kStripOuterInset = 8;
constexpr float kStripInnerInset = 4;

void PlaceTopLeft(RectTransform& rt, Vec2 pos, Vec2 size, Vec2 pivot = {0, 1}) {
  rt.anchorMin = rt.anchorMax = {0, 1};
  rt.pivot = pivot;
  rt.anchoredPosition = pos;
  rt.sizeDelta = size;
}

engine::Node* Child(const char* name, engine::Node* parent) { return engine::Node::Create(name, parent); }

template <class G>
G* NoRaycast(G* g) {
  g->raycastTarget = false;
  return g;
}

}  // namespace

BoardUI* BoardUI::Create(engine::Node* parent, Services services) {
  engine::Node* root = engine::Node::Create("Board", parent);
  root->Rect().Stretch();
  auto* board = root->AddComponent<BoardUI>(std::move(services));

  board->_rootTFHHints = Child("HHints", root);
  board->_rootTFHHints->AddComponent<engine::RectMask>();
  board->_rootTFHHintContents = Child("Contents", board->_rootTFHHints);
  board->_rootTFVHints = Child("VHints", root);
  board->_rootTFVHints->AddComponent<engine::RectMask>();
  board->_rootTFVHintContents = Child("Contents", board->_rootTFVHints);

  board->_rootTFCellsAndLines = Child("CellsAndLines", root);
  board->_rootTFCellsAndLines->AddComponent<engine::RectMask>();
  board->_rootTFScalableBoard = Child("ScalableBoard", board->_rootTFCellsAndLines);
  board->_background = Child("Background", board->_rootTFScalableBoard);
  board->_background->Rect().Stretch();
  NoRaycast(board->_background->AddComponent<engine::SolidRect>(Color::White()));
  board->_rootTFCells = Child("Cells", board->_rootTFScalableBoard);
  board->_rootTFCells->Rect().Stretch();
  board->_rootTFLines = Child("Lines", board->_rootTFScalableBoard);
  board->_rootTFLines->Rect().Stretch();

  engine::Node* selection = Child("Selection", board->_rootTFScalableBoard);
  board->_selectionUI = NoRaycast(selection->AddComponent<engine::Image>());
  board->_selectionUI->type = engine::Image::Type::Sliced;
  selection->SetActive(false);

  board->_loseHeartUI = Child("LoseHeart", board->_rootTFScalableBoard);
  NoRaycast(board->_loseHeartUI->AddComponent<engine::Image>());
  board->_loseHeartUI->Rect().localScale = {0, 0};

  board->_rootZoomTexts = Child("ZoomTexts", board->_rootTFCellsAndLines);
  board->_rootZoomTexts->Rect().Stretch();

  // The board's outline stays on the viewport's edges while the content zooms under it.
  board->_frame = Child("Frame", root);
  for (const char* side : {"Left", "Right", "Top", "Bottom"}) NoRaycast(Child(side, board->_frame)->AddComponent<engine::SolidRect>());

  engine::Node* indicator = Child("SelectingIndicator", root);
  auto* bubble = NoRaycast(indicator->AddComponent<engine::Image>());
  bubble->type = engine::Image::Type::Sliced;
  PlaceTopLeft(indicator->Rect(), {0, 0}, {kIndicatorSize, kIndicatorSize}, {0.5f, 0.5f});
  engine::Node* label = Child("Text", indicator);
  label->Rect().Stretch();
  auto* text = label->AddComponent<engine::ui::Text>("1", 68, Color::White());
  text->bold = true;
  text->alignment = engine::ui::TextAnchor::MiddleCenter;
  text->horizontalOverflow = engine::ui::HorizontalWrap::Overflow;
  text->verticalOverflow = engine::ui::VerticalOverflow::Overflow;
  board->ResolveServices();
  board->LoadSprites();
  const VisualConfigs* cfg = board->_visualConfigs;
  board->_selectingIndicatorUI = indicator->AddComponent<SelectingIndicatorUI>(
      bubble, text, board->_sprIndicatorNormal, board->_sprIndicatorCancel, cfg ? cfg->indicatorAppearTime : 0.2f,
      cfg ? cfg->indicatorPulseTime : 0.2f, cfg ? cfg->indicatorPulseScale : 1.2f);
  indicator->SetActive(false);
  return board;
}

BoardUI* BoardUI::Create(engine::Node* parent) { return Create(parent, Services{}); }

void BoardUI::Awake() {
  if (_bound) return;
  SignalHub::Bind<HighlightColorChangedSignal>(this, &BoardUI::OnHighlightColorChanged);
  SignalHub::Bind<AutoCheckChangedSignal>(this, &BoardUI::OnAutoCheckChanged);
  _bound = true;
}

void BoardUI::OnDestroy() {
  if (!_bound) return;
  SignalHub::Unbind<HighlightColorChangedSignal>(this, &BoardUI::OnHighlightColorChanged);
  SignalHub::Unbind<AutoCheckChangedSignal>(this, &BoardUI::OnAutoCheckChanged);
  _bound = false;
}

void BoardUI::ResolveServices() {
  _visualHelper = _services.visualHelper ? _services.visualHelper : base::Locator<VisualHelper>::Instance();
  _visualConfigs = _services.visualConfigs ? _services.visualConfigs : base::Locator<VisualConfigs>::Instance();
  if (!_visualConfigs && _visualHelper) _visualConfigs = &_visualHelper->Configs();
  _userSettingData = _services.settings;
  if (!_userSettingData) {
    if (auto* data = base::Locator<DataSystem>::Instance()) _userSettingData = &data->Get<UserSettingData>();
  }
}

void BoardUI::LoadSprites() {
  if (_sprFill) return;
  const std::filesystem::path dir = _services.assetsDir.empty() ? platform::AssetsRoot() : _services.assetsDir;
  const VisualConfigs fallback;
  const VisualConfigs& cfg = _visualConfigs ? *_visualConfigs : fallback;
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
  if (auto* heart = _loseHeartUI ? _loseHeartUI->GetComponent<engine::Image>() : nullptr) heart->sprite = _sprHeart;
}

// ---- set-up ----------------------------------------------------------------------------------------

void BoardUI::ClearBoard() {
  engine::Tweens::KillNode(_loseHeartUI);
  for (engine::Node* container : {_rootTFCells, _rootTFLines, _rootZoomTexts, _rootTFHHintContents, _rootTFVHintContents}) {
    while (container->ChildCount() > 0) engine::DestroyImmediate(container->Child(container->ChildCount() - 1));
  }
  _cellUIs.clear();
  _verticalHints.clear();
  _horizontalHints.clear();
  _zoomLineTexts.clear();
}

void BoardUI::Setup(const LevelRuntimeData& levelData, const UserGameData& userGameData) {
  _levelData = &levelData;
  _userGameData = &userGameData;
  ResolveServices();
  if (!_visualHelper || !_visualConfigs || !_userSettingData) {
    base::Log::Error("[BoardUI] Setup without layout, settings asset or settings record; board left empty");
    return;
  }
  LoadSprites();
  ClearBoard();
  bool fits = static_cast<int>(userGameData.cellStates.size()) == levelData.size.y;
  for (const auto& row : userGameData.cellStates) fits = fits && static_cast<int>(row.size()) == levelData.size.x;
  if (!fits || levelData.horizontalHintData.size() != userGameData.cellStates.size() ||
      static_cast<int>(levelData.verticalHintData.size()) != levelData.size.x) {
    base::Log::Error("[BoardUI] The game record's grid does not fit the level {0}x{1}; board left empty", levelData.size.x,
                     levelData.size.y);
    _levelData = nullptr;
    return;
  }

  // A new level starts unzoomed.
  RectTransform& board = _rootTFScalableBoard->Rect();
  PlaceTopLeft(board, {0, 0}, _visualHelper->BoardSize);
  board.localScale = {1, 1};
  _baseZoomScale = 1;

  _rowSeen.assign(levelData.size.y, false);
  _columnSeen.assign(levelData.size.x, false);

  SetupCellUIs();
  UpdateAllCellUIs();
  SetupBoardLines();
  SetupHints();
  if (_userSettingData->paperMode) UpdateAllHintUIsPaperMode();
  else UpdateAllHintUIs();

  const float heart = std::clamp(_visualHelper->CellSize * 1.4f, 64.0f, 140.0f);
  PlaceTopLeft(_loseHeartUI->Rect(), {0, 0}, {heart, heart}, {0.5f, 0});
  _loseHeartUI->Rect().localScale = {0, 0};
  _selectionUI->Node()->SetActive(false);
  _selectingIndicatorUI->Hide();
}

void BoardUI::SetupCellUIs() {
  const Vector2Int size = _levelData->size;
  const float a = _visualHelper->CellSize;
  _cellUIs.assign(size.y, std::vector<CellUI*>(size.x, nullptr));
  for (int y = 0; y < size.y; ++y) {
    for (int x = 0; x < size.x; ++x) {
      engine::Node* node = engine::Node::Create("Cell_" + std::to_string(x) + "_" + std::to_string(y), _rootTFCells);
      PlaceTopLeft(node->Rect(), _visualHelper->GetCellPos(size, {x, y}), {a, a});
      NoRaycast(node->AddComponent<engine::Image>());
      _cellUIs[y][x] = node->AddComponent<CellUI>();
      UpdateCellUI({x, y}, false);
    }
  }
}

engine::Node* BoardUI::MakeLine(const char* name, Vec2 pivot, Vec2 size, Vec2 pos, const Color& color) {
  engine::Node* line = engine::Node::Create(name, _rootTFLines);
  PlaceTopLeft(line->Rect(), pos, size, pivot);
  NoRaycast(line->AddComponent<engine::SolidRect>(color));
  return line;
}

void BoardUI::SetupBoardLines() {
  const VisualConfigs& cfg = *_visualConfigs;
  const int c = _levelData->size.x, r = _levelData->size.y;
  const float a = _visualHelper->CellSize;
  const float b = cfg.boderLineSize;
  const Vec2 boardSize = _visualHelper->BoardSize;
  std::vector<engine::Node*> big;

  for (int i = 0; i <= c; ++i) {
    if (i == 0) {
      MakeLine("VLine_0", {0, 1}, {b, boardSize.y + 2 * b}, {-b, b}, cfg.bigLineColor);
    } else if (i == c) {
      MakeLine("VLine_End", {1, 1}, {b, boardSize.y + 2 * b}, {a * c + b, b}, cfg.bigLineColor);
    } else if (i % 5 == 0) {
      engine::Node* line = MakeLine("VLine", {0.5f, 1}, {cfg.bigLineSize, boardSize.y}, {a * i, 0}, cfg.bigLineColor);
      big.push_back(line);
      MakeZoomLabel(i, false, line);
    } else {
      MakeLine("VLine", {0.5f, 1}, {cfg.smallLineSize, boardSize.y}, {a * i, 0}, cfg.smallLineColor);
    }
  }
  for (int i = 0; i <= r; ++i) {
    if (i == 0) {
      MakeLine("HLine_0", {0, 1}, {boardSize.x, b}, {0, b}, cfg.bigLineColor);
    } else if (i == r) {
      MakeLine("HLine_End", {0, 0}, {boardSize.x, b}, {0, -a * r - b}, cfg.bigLineColor);
    } else if (i % 5 == 0) {
      engine::Node* line = MakeLine("HLine", {0, 0.5f}, {boardSize.x, cfg.bigLineSize}, {0, -a * i}, cfg.bigLineColor);
      big.push_back(line);
      MakeZoomLabel(i, true, line);
    } else {
      MakeLine("HLine", {0, 0.5f}, {boardSize.x, cfg.smallLineSize}, {0, -a * i}, cfg.smallLineColor);
    }
  }
  // Thick lines over the thin ones.
  for (engine::Node* line : big) line->SetAsLastSibling();

  PlaceTopLeft(_rootTFCellsAndLines->Rect(), _visualHelper->BoardStartPos, boardSize);
  _rootTFScalableBoard->Rect().sizeDelta = boardSize;

  // The outline over the viewport's edges, the same as the board's own border at scale 1.
  PlaceTopLeft(_frame->Rect(), _visualHelper->BoardStartPos, boardSize);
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

void BoardUI::MakeZoomLabel(int value, bool isHorizontal, engine::Node* line) {
  const VisualConfigs& cfg = *_visualConfigs;
  const Vec2 boardSize = _visualHelper->BoardSize;
  engine::Node* node = engine::Node::Create(std::string(isHorizontal ? "RowNumber_" : "ColumnNumber_") + std::to_string(value), _rootZoomTexts);
  RectTransform& rt = node->Rect();
  // Row numbers hang on the viewport's right edge, column numbers on its bottom edge: the clue
  // strips already sit on the other two sides.
  rt.pivot = {0.5f, 0.5f};
  rt.sizeDelta = {value >= 10 ? 46.0f : 34.0f, 30};
  if (isHorizontal) {
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.anchoredPosition = boardSize + cfg.zoomTextHorizontalOffset;
  } else {
    rt.anchorMin = rt.anchorMax = {1, 1};
    rt.anchoredPosition = cfg.zoomTextVerticalOffset - boardSize;
  }
  NoRaycast(node->AddComponent<engine::SolidRect>(Color{1, 1, 1, 0.85f}));
  engine::Node* label = engine::Node::Create("Text", node);
  label->Rect().Stretch();
  auto* text = label->AddComponent<engine::ui::Text>("", 22, cfg.bigLineColor);
  text->bold = true;
  text->alignment = engine::ui::TextAnchor::MiddleCenter;
  text->horizontalOverflow = engine::ui::HorizontalWrap::Overflow;
  text->verticalOverflow = engine::ui::VerticalOverflow::Overflow;
  auto* zoomText = node->AddComponent<ZoomLineText>(text);
  zoomText->Setup(value, isHorizontal, line);
  _zoomLineTexts.push_back(zoomText);
}

void BoardUI::SetupHints() {
  const VisualConfigs& cfg = *_visualConfigs;
  const VisualHelper& v = *_visualHelper;
  const int rows = _levelData->size.y, columns = _levelData->size.x;
  HintUIConfig config;
  if (const HintUIConfig* found = cfg.GetHintConfig(rows)) {
    config = *found;
  } else {
    base::Log::Error("[BoardUI] No hintFontConfigs entry for boards of {0} rows; clue sizes are estimated", rows);
    config = cfg.FallbackHintConfig(rows);
  }
  const float hs = config.hintSpace;
  // One font size per strip across the lines, so neighbouring clues read alike; a clue with too
  // many numbers for its length still shrinks on its own.
  HintUIConfig rowConfig = config, columnConfig = config;
  int columnDigits = 1;
  for (const auto& runs : _levelData->verticalHintData)
    for (const auto& run : runs) columnDigits = std::max(columnDigits, run.length >= 10 ? 2 : 1);
  const float clueSide = v.CellSize - 2 * hs;
  rowConfig.fontSize = std::max(6, std::min(config.fontSize, static_cast<int>(clueSide * 0.92f)));
  columnConfig.fontSize = std::max(6, std::min(config.fontSize, static_cast<int>(clueSide * 0.96f / (0.70f * columnDigits))));

  // Row strip: one clue per row, level with its cells; anchors split the contents evenly, so the
  // clues follow the contents when the zoom resizes them.
  PlaceTopLeft(_rootTFHHints->Rect(), v.HorizontalHintStartPos, {v.HorizontalHintWidth, v.BoardSize.y});
  PlaceTopLeft(_rootTFHHintContents->Rect(), {0, 0}, {v.HorizontalHintWidth, v.BoardSize.y});
  for (int y = 0; y < rows; ++y) {
    engine::Node* node = engine::Node::Create("RowHint_" + std::to_string(y), _rootTFHHintContents);
    RectTransform& rt = node->Rect();
    rt.anchorMin = {0, 1 - static_cast<float>(y + 1) / rows};
    rt.anchorMax = {1, 1 - static_cast<float>(y) / rows};
    rt.pivot = {0.5f, 0.5f};
    rt.SetOffsetMin({kStripOuterInset + v.SafeAreaLeft, hs});
    rt.SetOffsetMax({-kStripInnerInset, -hs});
    NoRaycast(node->AddComponent<engine::SolidRect>(cfg.hintColorNormal));
    auto* hint = node->AddComponent<HintUI>(false);
    hint->Setup(_levelData->horizontalHintData[y], rowConfig, cfg);
    _horizontalHints.push_back(hint);
  }

  PlaceTopLeft(_rootTFVHints->Rect(), v.VerticalHintStartPos, {v.BoardSize.x, v.VerticalHintHeight});
  PlaceTopLeft(_rootTFVHintContents->Rect(), {0, 0}, {v.BoardSize.x, v.VerticalHintHeight});
  for (int x = 0; x < columns; ++x) {
    engine::Node* node = engine::Node::Create("ColumnHint_" + std::to_string(x), _rootTFVHintContents);
    RectTransform& rt = node->Rect();
    rt.anchorMin = {static_cast<float>(x) / columns, 0};
    rt.anchorMax = {static_cast<float>(x + 1) / columns, 1};
    rt.pivot = {0.5f, 0.5f};
    rt.SetOffsetMin({hs, kStripInnerInset});
    rt.SetOffsetMax({-hs, -kStripOuterInset});
    NoRaycast(node->AddComponent<engine::SolidRect>(cfg.hintColorNormal));
    auto* hint = node->AddComponent<HintUI>(true);
    hint->Setup(_levelData->verticalHintData[x], columnConfig, cfg);
    _verticalHints.push_back(hint);
  }
}

// ---- cells -----------------------------------------------------------------------------------------

Color BoardUI::FillColor(Vector2Int index) const {
  // Blind fills never take the picture's colour: over an empty pixel that colour is transparent,
  // which would give paper-mode mistakes away at once.
  if (_userGameData->cellStates[index.y][index.x] == CellState::BlindFilled) return _userSettingData->highlightColor;
  return _userSettingData->colorMode ? _levelData->GetColor(index.x, index.y) : _userSettingData->highlightColor;
}

bool BoardUI::InBoard(Vector2Int index) const {
  return _levelData && index.x >= 0 && index.y >= 0 && index.y < static_cast<int>(_cellUIs.size()) &&
         index.x < static_cast<int>(_cellUIs[index.y].size());
}

void BoardUI::UpdateCellUI(Vector2Int index, bool anim) {
  if (!InBoard(index)) return;
  CellUI* cell = _cellUIs[index.y][index.x];
  engine::Node* node = cell->Node();
  const CellState state = _userGameData->cellStates[index.y][index.x];
  if (state == CellState::Unfilled) {
    node->SetActive(false);
    return;
  }
  node->SetActive(true);
  cell->SetColor(Color::White());
  switch (state) {
    case CellState::Filled:
    case CellState::BlindFilled:
      cell->SetSprite(_sprFill);
      cell->SetColor(FillColor(index));
      break;
    case CellState::UserMarked:
    case CellState::AutoMarked:
      cell->SetSprite(_sprMark);
      break;
    case CellState::Wrong:
      if (anim) ShowLoseHeartAnim(index);
      cell->SetSprite(_sprWrong);
      break;
    case CellState::Unfilled:
      break;
  }
}

void BoardUI::UpdateCellUI(std::span<const Vector2Int> indice, bool updateHints, bool anim) {
  for (const Vector2Int& index : indice) UpdateCellUI(index, anim);
  if (updateHints) UpdateHintUI(indice);
}

void BoardUI::UpdateCellUIPaperMode(std::span<const Vector2Int> indice) {
  for (const Vector2Int& index : indice) UpdateCellUI(index, false);
  ForEachLineOnce(indice, &BoardUI::UpdateHorizontalHintUIPaperMode, &BoardUI::UpdateVerticalHintUIPaperMode);
}

void BoardUI::UpdateAllCellUIs() {
  if (!_levelData) return;
  for (int y = 0; y < _levelData->size.y; ++y)
    for (int x = 0; x < _levelData->size.x; ++x) UpdateCellUI({x, y}, false);
}

void BoardUI::UpdateBoardColor() {
  if (!_levelData) return;
  for (int y = 0; y < _levelData->size.y; ++y) {
    for (int x = 0; x < _levelData->size.x; ++x) {
      const CellState s = _userGameData->cellStates[y][x];
      if (s == CellState::Filled || s == CellState::BlindFilled) _cellUIs[y][x]->SetColor(FillColor({x, y}));
    }
  }
}

void BoardUI::SwitchColor() {
  if (!_userSettingData) return;
  _userSettingData->colorMode = !_userSettingData->colorMode;
  _userSettingData->Save();
  UpdateBoardColor();
}

void BoardUI::OnHighlightColorChanged(const HighlightColorChangedSignal&) { UpdateBoardColor(); }

void BoardUI::ShowLoseHeartAnim(Vector2Int index) {
  if (!InBoard(index)) return;
  engine::Node* heart = _loseHeartUI;
  engine::Tweens::KillNode(heart);
  heart->Rect().localScale = {0, 0};
  const Vec2 pos = _visualHelper->GetCellPos(_levelData->size, index) + Vec2{_visualHelper->CellSize * 0.5f, 0};
  heart->Rect().anchoredPosition = pos;
  heart->SetAsLastSibling();
  auto seq = engine::Tweens::NewSequence();
  seq.Append(engine::Tweens::Scale(heart, 1.0f, 0.35f).SetEase(engine::Ease::OutBack));
  seq.AppendInterval(1.0f);
  seq.Append(engine::Tweens::Scale(heart, 0.0f, 0.15f));
  seq.SetLink(heart);
}

// ---- selection -------------------------------------------------------------------------------------

void BoardUI::ShowFillSelection(Vector2Int start, Vector2Int end, bool isFill) {
  if (!_levelData) return;
  const bool endFirst = end.x < start.x || end.y < start.y;
  const Vector2Int first = endFirst ? end : start;
  const Vector2Int last = endFirst ? start : end;
  const int columns = std::abs(last.x - first.x) + 1;
  const int rows = std::abs(last.y - first.y) + 1;

  engine::Node* node = _selectionUI->Node();
  node->SetActive(true);
  RectTransform& rt = node->Rect();
  const float scale = _visualHelper->CellSize / kSelectionCellSize;
  PlaceTopLeft(rt, _visualHelper->GetSelectionCellPos(_levelData->size, first),
               {columns * kSelectionCellSize, rows * kSelectionCellSize});
  rt.localScale = {scale, scale};
  _selectionUI->sprite = isFill ? _sprSelectionFill : _sprSelectionMark;

  ResetHintUIStates();
  const int x0 = std::min(first.x, last.x), x1 = std::max(first.x, last.x);
  const int y0 = std::min(first.y, last.y), y1 = std::max(first.y, last.y);
  for (int x = std::max(x0, 0); x <= x1 && x < ColumnHintCount(); ++x) _verticalHints[x]->SetState(HintUIState::Selecting);
  for (int y = std::max(y0, 0); y <= y1 && y < RowHintCount(); ++y) _horizontalHints[y]->SetState(HintUIState::Selecting);
}

void BoardUI::HideFillSelection() {
  if (!_selectionUI) return;
  _selectionUI->Node()->SetActive(false);
  _selectingIndicatorUI->Hide();
  ResetHintUIStates();
}

void BoardUI::ShowSelectingIndicator(const std::string& value, Vec2 touchPos, bool isFillColor) {
  _selectingIndicatorUI->Show(value, isFillColor);
  SetSelectingIndicatorPos(touchPos);
}

void BoardUI::ShowCancelIndicator(Vec2 touchPos) {
  static const std::string kCancel = "<b>X";
  if (_selectingIndicatorUI->CurrentText() != kCancel) _selectingIndicatorUI->PulseAnim();
  _selectingIndicatorUI->Show(kCancel, false);
  SetSelectingIndicatorPos(touchPos);
}

void BoardUI::SetSelectingIndicatorPos(Vec2 pos) {
  const VisualHelper& v = *_visualHelper;
  RectTransform& rt = _selectingIndicatorUI->GetRect();
  const float w = rt.sizeDelta.x;
  // Bounds written out so that a tiny canvas never inverts them.
  const float x = std::max(w / 2, std::min(pos.x, v.CanvasSize.x - w / 2));
  const float y = std::max(-(v.CanvasSize.y - w / 2), std::min(pos.y - v.CanvasSize.y + kIndicatorLift, -w / 2 - v.SafeAreaTop));
  rt.anchoredPosition = {x, y};
}

// ---- clues -----------------------------------------------------------------------------------------

void BoardUI::UpdateHintUI(std::span<const Vector2Int> indice) {
  ForEachLineOnce(indice, &BoardUI::UpdateHorizontalHintUI, &BoardUI::UpdateVerticalHintUI);
}

void BoardUI::ForEachLineOnce(std::span<const Vector2Int> indice, void (BoardUI::*row)(Vector2Int),
                              void (BoardUI::*column)(Vector2Int)) {
  if (!_levelData) return;
  // Rows first, then columns, each line once however many of its cells changed.
  std::fill(_rowSeen.begin(), _rowSeen.end(), false);
  std::fill(_columnSeen.begin(), _columnSeen.end(), false);
  for (const Vector2Int& index : indice) {
    if (!InBoard(index) || _rowSeen[index.y]) continue;
    _rowSeen[index.y] = true;
    (this->*row)(index);
  }
  for (const Vector2Int& index : indice) {
    if (!InBoard(index) || _columnSeen[index.x]) continue;
    _columnSeen[index.x] = true;
    (this->*column)(index);
  }
}

namespace {

void RefreshNormal(HintUI& hint, std::span<const HintData> runs, const BoardLine& line, bool autoCheck) {
  const auto result = HintChecks::CheckNormal(runs, line);
  if (autoCheck) {
    for (int k = 0; k < static_cast<int>(runs.size()) && k < 64; ++k) {
      if (result.finishedRuns & (std::uint64_t{1} << k)) hint.DisableText(k);
    }
  }
  if (!result.lineDone) return;
  hint.SetTextState(true);
  hint.SetState(HintUIState::Disable);
}

void RefreshPaper(HintChecks& checks, HintUI& hint, std::span<const HintData> runs, const BoardLine& line) {
  const auto result = checks.CheckPaper(runs, line);
  if (result.hasTextState) hint.SetTextState(result.textGreyed);
  hint.SetState(result.state);
}

}  // namespace

void BoardUI::UpdateHorizontalHintUI(Vector2Int index) {
  if (!InBoard(index)) return;
  RefreshNormal(*_horizontalHints[index.y], _levelData->horizontalHintData[index.y],
                BoardLine(_userGameData->cellStates, false, index.y), _userSettingData->autoCheck);
}

void BoardUI::UpdateVerticalHintUI(Vector2Int index) {
  if (!InBoard(index)) return;
  RefreshNormal(*_verticalHints[index.x], _levelData->verticalHintData[index.x],
                BoardLine(_userGameData->cellStates, true, index.x), _userSettingData->autoCheck);
}

void BoardUI::UpdateHorizontalHintUIPaperMode(Vector2Int index) {
  if (!InBoard(index)) return;
  RefreshPaper(_hintChecks, *_horizontalHints[index.y], _levelData->horizontalHintData[index.y],
               BoardLine(_userGameData->cellStates, false, index.y));
}

void BoardUI::UpdateVerticalHintUIPaperMode(Vector2Int index) {
  if (!InBoard(index)) return;
  RefreshPaper(_hintChecks, *_verticalHints[index.x], _levelData->verticalHintData[index.x],
               BoardLine(_userGameData->cellStates, true, index.x));
}

void BoardUI::UpdateAllHintUIs() {
  for (int y = 0; y < RowHintCount(); ++y) UpdateHorizontalHintUI({0, y});
  for (int x = 0; x < ColumnHintCount(); ++x) UpdateVerticalHintUI({x, 0});
}

void BoardUI::UpdateAllHintUIsPaperMode() {
  for (int y = 0; y < RowHintCount(); ++y) UpdateHorizontalHintUIPaperMode({0, y});
  for (int x = 0; x < ColumnHintCount(); ++x) UpdateVerticalHintUIPaperMode({x, 0});
}

void BoardUI::ResetHintUIStates() {
  for (HintUI* h : _verticalHints) h->RestoreState();
  for (HintUI* h : _horizontalHints) h->RestoreState();
}

bool BoardUI::IsValid(std::span<const HintData> originHintDatas, std::span<const int> cells, int size) {
  return HintChecks::IsValidOnce(originHintDatas, cells, size);
}

void BoardUI::OnAutoCheckChanged(const AutoCheckChangedSignal&) {
  if (!_levelData) return;
  for (HintUI* h : _verticalHints) h->Reset();
  for (HintUI* h : _horizontalHints) h->Reset();
  UpdateAllHintUIs();
}

// ---- zoom ------------------------------------------------------------------------------------------

float BoardUI::ZoomScale() const { return _rootTFScalableBoard->Rect().localScale.x; }

float BoardUI::MaxZoomScale() const {
  return _levelData ? std::max(1.0f, static_cast<float>(_levelData->size.x) / 10.0f) : 1.0f;
}

engine::Rect BoardUI::GetScalableRect() const {
  const RectTransform& rt = _rootTFScalableBoard->Rect();
  const Vec2 boardSize = _visualHelper->BoardSize;
  const float s = rt.localScale.x;
  return {rt.anchoredPosition.x - rt.pivot.x * boardSize.x * s, rt.anchoredPosition.y - rt.pivot.y * boardSize.y * s,
          boardSize.x * s, boardSize.y * s};
}

Vec2 BoardUI::ConvertToScalable(Vec2 p) const {
  const VisualHelper& v = *_visualHelper;
  return {p.x - v.BoardStartPos.x, v.BoardStartPos.y + v.CanvasSize.y - p.y};
}

void BoardUI::SetBoardPivot(Vec2 pivot) {
  RectTransform& rt = _rootTFScalableBoard->Rect();
  const Vec2 size = _visualHelper->BoardSize;
  const float k = rt.localScale.x;
  rt.anchoredPosition += Vec2{k * size.x * (pivot.x - rt.pivot.x), k * size.y * (pivot.y - rt.pivot.y)};
  rt.pivot = pivot;
}

void BoardUI::ApplyZoomScale(float scale) { _rootTFScalableBoard->Rect().localScale = {scale, scale}; }

void BoardUI::OnZoomBegan(MultiTouchEvent evt) {
  if (!_levelData) return;
  const Vec2 p1 = ConvertToScalable(evt.pos1), p2 = ConvertToScalable(evt.pos2);
  const engine::Rect rect = GetScalableRect();
  _lastZoomCenter = p1;
  _baseZoomScale = ZoomScale();
  // Zoom about the fingers' midpoint; its y is measured downwards, the pivot's upwards.
  const Vec2 mid = (p1 + p2) / 2;
  SetBoardPivot({(mid.x - rect.x) / rect.width, (-mid.y - rect.y) / rect.height});
}

void BoardUI::OnZoomMoved(MultiTouchEvent evt) {
  if (!_levelData) return;
  const float m = evt.delta.Length();
  const float m0 = evt.baseDelta.Length();
  const float maxScale = MaxZoomScale();
  if (m0 > FLT_MIN) {
    const float current = ZoomScale();
    if (m0 < kPinchBase) {
      if (m > kPinchBase) {
        const float target = std::clamp(m / kPinchBase * _baseZoomScale, 1.0f, maxScale);
        ApplyZoomScale(current + (target - current) * kZoomFollow);
      }
    } else {
      const float target = std::clamp(m / m0 * _baseZoomScale, 1.0f, maxScale);
      const float scale = current + (target - current) * kZoomFollow;
      ApplyZoomScale(scale);
      if (scale == 1.0f) {
        SetBoardPivot({0, 1});
        _rootTFScalableBoard->Rect().anchoredPosition = {0, 0};
        ZoomHintChecking();
        return;
      }
    }
  }
  ZoomBoundChecking(evt);
  ZoomHintChecking();
  UpdateZoomTexts();
}

void BoardUI::ZoomBoundChecking(const MultiTouchEvent& evt) {
  const Vec2 p = ConvertToScalable(evt.pos1);
  ZoomBoundTranslate({p.x - _lastZoomCenter.x, -(p.y - _lastZoomCenter.y)});
  _lastZoomCenter = p;
}

void BoardUI::ZoomBoundTranslate(Vec2 translatePos) {
  RectTransform& rt = _rootTFScalableBoard->Rect();
  rt.anchoredPosition += translatePos;
  const engine::Rect rect = GetScalableRect();
  const Vec2 size = _visualHelper->BoardSize;
  float dx = 0, dy = 0;
  if (rect.x > 0) dx = -rect.x;
  else if (size.x - (rect.x + rect.width) > 0) dx = size.x - (rect.x + rect.width);
  if (rect.y + rect.height < 0) dy = -(rect.y + rect.height);
  else if (rect.y > -size.y) dy = -size.y - rect.y;
  rt.anchoredPosition += Vec2{dx, dy};
}

void BoardUI::ZoomHintChecking() {
  const engine::Rect rect = GetScalableRect();
  const float s = ZoomScale();
  const VisualHelper& v = *_visualHelper;
  RectTransform& columns = _rootTFVHintContents->Rect();
  columns.anchoredPosition.x = rect.x;
  columns.sizeDelta = {v.BoardSize.x * s, v.VerticalHintHeight};
  RectTransform& rows = _rootTFHHintContents->Rect();
  rows.anchoredPosition.y = rect.y + rect.height;
  rows.sizeDelta = {v.HorizontalHintWidth, v.BoardSize.y * s};
}

void BoardUI::UpdateZoomTexts() {
  const float s = ZoomScale();
  for (ZoomLineText* t : _zoomLineTexts)
    t->UpdateVisible(s, _visualConfigs->zoomTextHorizontalOffset, _visualConfigs->zoomTextVerticalOffset);
}

void BoardUI::UpdateBoardPositionDpad(Vector2Int index) {
  if (!_levelData) return;
  SetBoardPivot({0, 1});
  const VisualHelper& v = *_visualHelper;
  const float s = ZoomScale();
  const float c = v.CellSize * s;
  const Vec2 cell = v.GetCellPos(_levelData->size, index);
  const Vec2 b = _rootTFScalableBoard->Rect().anchoredPosition;
  const float w = v.BoardSize.x, h = v.BoardSize.y;
  const float left = cell.x * s + b.x;
  const float below = -cell.y * s - b.y;
  float tx = 0, ty = 0;
  if (left < 0) tx = -left;
  else if (c + left >= w) tx = w - (c + left);
  if (below < 0) ty = below;
  else if (c + below >= h) ty = c + below - h;
  ZoomBoundTranslate({tx, ty});
  ZoomHintChecking();
  UpdateZoomTexts();
}

}  // namespace game
