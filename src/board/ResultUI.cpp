/*
 * Builds the view of a solved level and reveals it in stages: picture, cells, name and facts,
 * evolution chain, buttons. Create makes the node tree once and leaves it hidden. Show and
 * ShowFinished both fill it through Prepare, which stores the level, sets the texts, lays out the
 * column and makes the groups transparent. Show then fades them in as a routine, while
 * ShowFinished jumps to the end state, also from the middle of a running Show. Both act on the
 * same alphas and cell scales, so running tweens are killed before values are set directly.
 */
#include "board/ResultUI.h"

#include <algorithm>
#include <string>

#include "base/Locator.h"
#include "base/Log.h"
#include "board/CometGenerator.h"
#include "board/ResultArt.h"
#include "board/VisualConfigs.h"
#include "board/VisualHelper.h"
#include "data/DataSystem.h"
#include "records/UserInventoryData.h"
#include "engine/CanvasGroup.h"
#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "puzzle/GameLevelConfigs.h"
#include "puzzle/LevelRuntimeData.h"
#include "style/Style.h"

namespace game {
namespace {

using engine::Color;
using engine::Vec2;

// The column, in layout units below the safe area's top edge (x from the centre).
constexpr float kFrameTop = 100;      // top of the 800-unit picture area
// With the 800-unit picture area this leaves a rim of (900 - 800) / 2 = 50 units on each side.
constexpr float kFrameArtSize = 900;  // the frame image around it
constexpr float kPaperInset = 12;     // the white paper behind the cells, inside the picture area
constexpr Vec2 kRibbonSize{800, 140};
constexpr float kRibbonOverlap = 40;  // the ribbon sits over the frame's lower edge
constexpr float kTitleHeight = 64;
constexpr float kDescWidth = 920;
constexpr float kDescMaxHeight = 190;  // four lines; longer facts shrink to fit
constexpr float kGap = 14;
constexpr Vec2 kEvoSize{1000, 270};
constexpr float kHaloSize = 1500;
// Buttons, above the safe area's bottom edge.
constexpr float kButtonRowY = 150;  // centre of the row
constexpr float kButtonHeight = 140;
constexpr float kRoundSize = 150;
constexpr float kPillWidth = 400;
constexpr float kButtonGap = 40;

constexpr Color kFrameFallback{0.80f, 0.86f, 0.95f, 1};
constexpr Color kPaper{1, 1, 1, 1};
constexpr Color kDescInk{0.30f, 0.31f, 0.37f, 1};

engine::Node* Stretched(const char* name, engine::Node* parent) {
  auto* n = engine::Node::Create(name, parent);
  n->Rect().Stretch();
  return n;
}

// A node hanging from the top centre of its parent.
engine::Node* TopCentre(const char* name, engine::Node* parent, Vec2 size) {
  // The centred pivot means positions refer to the node's middle. Callers that place a node by its
  // top edge change the pivot to {0.5, 1} afterwards.
  auto* n = engine::Node::Create(name, parent);
  n->Rect().anchorMin = n->Rect().anchorMax = {0.5f, 1};
  n->Rect().pivot = {0.5f, 0.5f};
  n->Rect().sizeDelta = size;
  return n;
}

// Decoration takes no taps. Button backgrounds are therefore added directly or through AddPill,
// not here.
engine::Image* AddImage(engine::Node* node, std::shared_ptr<engine::Sprite> sprite, Color color) {
  auto* image = node->AddComponent<engine::Image>(std::move(sprite), color);
  image->raycastTarget = false;
  return image;
}

// A sliced round-ended shape: the pill art when there is one, else the generated disc.
engine::Image* AddPill(engine::Node* node, const std::shared_ptr<engine::Sprite>& art, float artHeight, Color color,
                       float height) {
  // For a 140-unit button the generated disc gets 128 / 140, about 0.91, and pill art 100 units
  // high gets 100 / 140, about 0.71. artHeight is ignored when art is null.
  auto* image = node->AddComponent<engine::Image>(art ? art : result_art::Disc(), color);
  image->type = engine::Image::Type::Sliced;
  // The ends stay half circles at any height.
  image->pixelsPerUnitMultiplier = (art ? artHeight : static_cast<float>(result_art::kDiscSize)) / height;
  return image;
}

// The shape follows from the size: no wider than high, like the 150 x 150 list button, asks for
// the round art, while 400 x 140 gets the pill.
engine::ui::Button* MakeButton(engine::Node* parent, const char* name, engine::Vec2 size, Color color) {
  auto* node = engine::Node::Create(name, parent);
  node->Rect().sizeDelta = size;
  engine::Image* background = nullptr;
  if (size.x <= size.y) {
    if (auto art = style::TryUiSprite("btn_round.png")) {
      background = node->AddComponent<engine::Image>(art, color);
    }
  } else {
    background = AddPill(node, style::TryUiSprite("btn_pill.png", {50, 0, 50, 0}), 100, color, size.y);
  }
  // Reached when the round art is missing. The sliced disc stands in, and on a square it comes out
  // as a circle.
  if (!background) background = AddPill(node, nullptr, 0, color, size.y);
  auto* button = node->AddComponent<engine::ui::Button>();
  button->SetTargetGraphic(background);
  button->pressedScale = 0.94f;
  return button;
}

// fallback: made only when the file is missing (generating one costs milliseconds).
engine::Node* AddIcon(engine::Node* button, const char* file, std::shared_ptr<engine::Sprite> (*fallback)(), float side,
                      Vec2 pos) {
  auto* icon = engine::Node::Create("img_icon", button);
  icon->Rect().sizeDelta = {side, side};
  icon->Rect().anchoredPosition = pos;
  auto art = style::TryUiSprite(file);
  AddImage(icon, art ? art : fallback(), style::kOnButton);
  return icon;
}

engine::Node* MakeCell(engine::Node* parent) {
  auto* cell = engine::Node::Create("Cell", parent);
  // A plain square: the result shows the picture's pixels, not the board's cell art.
  AddImage(cell, nullptr, Color::White());
  cell->AddComponent<CellUI>();
  return cell;
}

}  // namespace

// Positions that depend on the screen or the level are left to LayoutColumn; only anchors, pivots
// and fixed sizes are set here.
ResultUI* ResultUI::Create(engine::Node* parent) {
  auto* root = Stretched("ResultUI", parent);
  auto* ui = root->AddComponent<ResultUI>();
  ui->_cellTemplate = engine::Template(&MakeCell);
  // The component's node stays active so routines can run on it; the content is what hides.
  ui->_content = Stretched("Content", root);

  // The picture with its backdrop.
  auto* board = Stretched("grp_board", ui->_content);
  ui->_canvasGroupBoard = board->AddComponent<engine::CanvasGroup>();
  ui->_comets = CometGenerator::Create(board);
  // Anchored to the top centre like the frame, so LayoutColumn can place both with the same
  // downward offset.
  ui->_comets->Halo()->Rect().anchorMin = ui->_comets->Halo()->Rect().anchorMax = {0.5f, 1};
  ui->_comets->Halo()->Rect().sizeDelta = {kHaloSize, kHaloSize};
  ui->_frame = TopCentre("Frame", board, {VisualHelper::kResultFrameSize, VisualHelper::kResultFrameSize});
  // Hung by its top edge, which is the y that LayoutColumn starts from.
  ui->_frame->Rect().pivot = {0.5f, 1};
  auto* frameArt = engine::Node::Create("img_frame", ui->_frame);
  frameArt->Rect().sizeDelta = {kFrameArtSize, kFrameArtSize};
  if (auto art = style::TryUiSprite("result_frame.png")) {
    AddImage(frameArt, art, Color::White());
  } else {
    AddImage(frameArt, style::RoundedSprite(), kFrameFallback)->type = engine::Image::Type::Sliced;
  }
  auto* paper = Stretched("img_paper", ui->_frame);
  paper->Rect().SetOffsetMin({kPaperInset, kPaperInset});
  paper->Rect().SetOffsetMax({-kPaperInset, -kPaperInset});
  AddImage(paper, style::RoundedSprite(), kPaper)->type = engine::Image::Type::Sliced;
  // Cells get a parent of their own because ClearCells destroys all of its children; the frame
  // image and the paper have to survive that.
  ui->_tfRootCell = Stretched("cells", ui->_frame);

  // Name and facts.
  auto* names = Stretched("grp_names", ui->_content);
  ui->_canvasGroupNames = names->AddComponent<engine::CanvasGroup>();
  ui->_ribbon = TopCentre("img_ribbon", names, kRibbonSize);
  auto ribbonArt = style::TryUiSprite("result_ribbon.png");
  auto* ribbon = AddImage(ui->_ribbon, ribbonArt ? ribbonArt : style::RoundedSprite(), style::kPrimary);
  if (!ribbonArt) ribbon->type = engine::Image::Type::Sliced;
  ui->_textName = style::MakeText(ui->_ribbon, "txt_name", "", 64, style::kOnButton);
  ui->_textName->bold = true;
  ui->_textName->Node()->Rect().Stretch();
  // Keeps the name off the ribbon's ends. With 10 units free below and 14 above, the text's area
  // sits 2 units lower than the ribbon's middle.
  ui->_textName->Node()->Rect().SetOffsetMin({70, 10});
  ui->_textName->Node()->Rect().SetOffsetMax({-70, -14});
  ui->_textFactTitle = style::MakeText(names, "txt_fact_title", "", 50, style::kInk);
  ui->_textFactTitle->bold = true;
  ui->_textFactTitle->Node()->Rect().anchorMin = ui->_textFactTitle->Node()->Rect().anchorMax = {0.5f, 1};
  ui->_textFactTitle->Node()->Rect().sizeDelta = {kDescWidth, kTitleHeight};
  ui->_textFactDesc = engine::Node::Create("txt_fact_desc", names)->AddComponent<engine::ui::Text>("", 40, kDescInk);
  ui->_textFactDesc->alignment = engine::ui::TextAnchor::UpperCenter;
  ui->_textFactDesc->lineSpacing = 1.05f;
  // The range for best fit, which LayoutColumn switches on only for a text too tall at 40.
  ui->_textFactDesc->minSize = 28;
  ui->_textFactDesc->maxSize = 40;
  auto& desc = ui->_textFactDesc->Node()->Rect();
  desc.anchorMin = desc.anchorMax = {0.5f, 1};
  desc.pivot = {0.5f, 1};
  desc.sizeDelta = {kDescWidth, kDescMaxHeight};

  // The evolution chain.
  auto* evo = TopCentre("grp_evo", ui->_content, kEvoSize);
  evo->Rect().pivot = {0.5f, 1};
  ui->_canvasGroupEvo = evo->AddComponent<engine::CanvasGroup>();
  ui->_levelEvoUI = LevelEvoUI::Create(evo, kEvoSize);

  // Next level and level list.
  auto* buttons = Stretched("grp_buttons", ui->_content);
  ui->_canvasGroupButtons = buttons->AddComponent<engine::CanvasGroup>();
  ui->_buttonRow = engine::Node::Create("buttons", buttons);
  // Tied to the bottom centre, so the row keeps its distance from the lower edge whatever the
  // column above it needs.
  ui->_buttonRow->Rect().anchorMin = ui->_buttonRow->Rect().anchorMax = {0.5f, 0};
  ui->_buttonRow->Rect().sizeDelta = {kRoundSize + kButtonGap + kPillWidth, kButtonHeight};
  // The row is 150 + 40 + 400 = 590 wide and starts at -295. That puts the list button's centre at
  // -220 and the next button's at 95, ending at 295.
  const float rowLeft = -(kRoundSize + kButtonGap + kPillWidth) / 2;
  ui->btnList = MakeButton(ui->_buttonRow, "btn_list", {kRoundSize, kRoundSize}, style::kSecondary);
  ui->btnList->Node()->Rect().anchoredPosition = {rowLeft + kRoundSize / 2, 0};
  AddIcon(ui->btnList->Node(), "icon_list.png", &result_art::ListIcon, 84, {0, 0});
  ui->btnNext = MakeButton(ui->_buttonRow, "btn_next", {kPillWidth, kButtonHeight}, style::kPrimary);
  ui->btnNext->Node()->Rect().anchoredPosition = {rowLeft + kRoundSize + kButtonGap + kPillWidth / 2, 0};
  auto* label = style::MakeText(ui->btnNext->Node(), "txt_next", "Next", 56, style::kOnButton);
  label->bold = true;
  // Measured from the button's centre, the label covers -160 to 70 and the 80-unit icon, centred
  // at 200 - 85 = 115, covers 75 to 155. They share the 400-unit pill without overlapping.
  label->Node()->Rect().sizeDelta = {230, 100};
  label->Node()->Rect().anchoredPosition = {-45, 0};
  AddIcon(ui->btnNext->Node(), "icon_next.png", &result_art::NextIcon, 80, {kPillWidth / 2 - 85, 0});

  // Prepare switches the content on.
  ui->_content->SetActive(false);
  return ui;
}

// VisualHelper is a complete type here, which destroying _ownHelper requires.
ResultUI::~ResultUI() = default;

// ---- show ------------------------------------------------------------------------------------------

std::string ResultUI::DisplayName(const std::string& name) {
  // Returns the part between the first and second slash: "a/b/c" and "a/b" both give "b". A name
  // without a slash is returned whole, and "a/" gives an empty string.
  const auto slash = name.find('/');
  if (slash == std::string::npos) return name;
  const auto next = name.find('/', slash + 1);
  return name.substr(slash + 1, next == std::string::npos ? std::string::npos : next - slash - 1);
}

// A registered helper is preferred on every call; the private one is made at most once and reused.
// Callers can rely on _visualHelper being set afterwards.
void ResultUI::ResolveVisualHelper() {
  _visualHelper = base::Locator<VisualHelper>::Instance();
  if (!_visualHelper) {
    if (!_ownHelper) {
      base::Log::Warning("[ResultUI] No layout helper registered; laying out for the current screen");
      static const VisualConfigs defaults;
      _ownHelper = std::make_unique<VisualHelper>(defaults);
    }
    _visualHelper = _ownHelper.get();
  }
  // Cell size and positions come from the helper, so it must match this level's size. The resize
  // works on the registered helper itself, not on a copy, and therefore reaches its other users
  // too.
  if (_levelData && !(_visualHelper->LevelSize == _levelData->size)) {
    if (_visualHelper != _ownHelper.get())
      base::Log::Warning("[ResultUI] Layout sized for {0}x{1}, the level is {2}x{3}; resizing",
                         _visualHelper->LevelSize.x, _visualHelper->LevelSize.y, _levelData->size.x,
                         _levelData->size.y);
    _visualHelper->InitBoardSizes(_levelData->size);
  }
}

void ResultUI::KillFades() {
  // Tweens are looked up by untyped address. A base class part can have another address than the
  // whole object, so the texts are converted to Graphic before the type is dropped.
  for (const void* target : {static_cast<const void*>(_canvasGroupBoard), static_cast<const void*>(_canvasGroupNames),
                             static_cast<const void*>(_canvasGroupEvo), static_cast<const void*>(_canvasGroupButtons),
                             static_cast<const void*>(static_cast<engine::Graphic*>(_textFactTitle)),
                             static_cast<const void*>(static_cast<engine::Graphic*>(_textFactDesc))})
    engine::Tweens::Kill(target);
}

// Both references are used after the first suspension and stored by Prepare, so the caller must
// keep the level data and config alive. The routine ends once the last fades are scheduled, not
// when they have finished.
engine::Routine ResultUI::Show(const LevelRuntimeData& levelData, const LevelConfig& config) {
  Prepare(levelData, config);
  co_await engine::Tweens::Fade(_canvasGroupBoard, 1, kBoardFadeSeconds).WaitForCompletion();

  // The cells are made only after the board has faded in, so their pop-in is seen from the first
  // one. The returned time covers the staggered starts, and the wait adds 0.1 seconds to it.
  const float popIn = AnimateCellUIs();
  co_await engine::WaitSeconds{popIn + 0.1};

  engine::Tweens::Fade(_canvasGroupNames, 1, kGroupFadeSeconds).SetDelay(0.25f);
  // Tracks the latest start so far, so that absent parts leave no pause. With title and chain the
  // starts are 0.25 for the name, 0.5 for the facts, 0.75 for the chain and 1.0 for the buttons.
  // With neither, the buttons start at 0.5.
  float delay = 0.25f;
  if (_textFactTitle->Node()->ActiveSelf()) {
    engine::Tweens::Fade(_textFactTitle, 1, kGroupFadeSeconds).SetDelay(0.5f);
    engine::Tweens::Fade(_textFactDesc, 1, kGroupFadeSeconds).SetDelay(0.5f);
    delay = 0.5f;
  } else if (_textFactDesc->Node()->ActiveSelf()) {
    // A fact without a title still shows its text, with the name.
    engine::Tweens::Fade(_textFactDesc, 1, kGroupFadeSeconds).SetDelay(0.25f);
  }
  if (_canvasGroupEvo->Node()->ActiveSelf()) {
    delay += 0.25f;
    engine::Tweens::Fade(_canvasGroupEvo, 1, kGroupFadeSeconds).SetDelay(delay);
  }
  engine::CanvasGroup* buttons = _canvasGroupButtons;
  // Taps are enabled when the delayed fade starts, not when it is scheduled. If KillFades removes
  // the tween before that, the buttons stay inert until something else enables them, as
  // ShowFinished does.
  engine::Tweens::Fade(buttons, 1, kGroupFadeSeconds).SetDelay(delay + 0.25f).OnStart([buttons] {
    buttons->interactable = true;
    buttons->blocksRaycasts = true;
  });
}

// Can be called during Show or without it. The running routine is stopped first, or it would go on
// to start new fades over the final values.
void ResultUI::ShowFinished(const LevelRuntimeData& levelData, const LevelConfig& config) {
  StopAllRoutines();
  // The same level, compared by address, is not prepared again, so cells that Show has already
  // made are kept.
  if (!_prepared || _levelData != &levelData) Prepare(levelData, config);
  KillFades();
  // Empty when Show was stopped during the board's fade, before it made the cells, or when Prepare
  // has just cleared them.
  if (_cellUIs.empty()) AnimateCellUIs();
  for (const auto& row : _cellUIs) {
    for (CellUI* cell : row) {
      if (!cell) continue;
      // Removing the tween alone would leave a cell at whatever scale it had reached, zero for one
      // still waiting, so full size is set explicitly.
      engine::Tweens::KillNode(cell->Node());
      cell->Node()->Rect().localScale = {1, 1};
    }
  }
  _canvasGroupBoard->alpha = 1;
  _canvasGroupNames->alpha = 1;
  _canvasGroupEvo->alpha = 1;
  _canvasGroupButtons->alpha = 1;
  _textFactTitle->color.a = 1;
  _textFactDesc->color.a = 1;
  _canvasGroupButtons->interactable = true;
  _canvasGroupButtons->blocksRaycasts = true;
}

// The order matters: the helper is resolved before LayoutColumn reads it, and the fact nodes are
// switched on or off before LayoutColumn decides which of them take up room.
void ResultUI::Prepare(const LevelRuntimeData& levelData, const LevelConfig& config) {
  _levelData = &levelData;
  _levelConfig = &config;
  _prepared = true;
  // A second Show must not be overtaken by the fades of the first.
  KillFades();
  ClearCells();
  ResolveVisualHelper();
  _textName->SetText(DisplayName(config.name.value_or(std::string())));
  const std::string title = config.factTitle.value_or(std::string());
  const std::string desc = config.factDesc.value_or(std::string());
  _textFactTitle->SetText(title);
  _textFactDesc->SetText(desc);
  _content->SetActive(true);
  // An inactive node doubles as the mark for a missing fact: LayoutColumn gives it no space and
  // Show reads it to time the fades.
  _textFactTitle->Node()->SetActive(!title.empty());
  _textFactDesc->Node()->SetActive(!desc.empty());

  SetupEvoResult();
  LayoutColumn();

  // The chain's alpha is missing here because SetupEvoResult has already set it to zero.
  _canvasGroupBoard->alpha = 0;
  _canvasGroupButtons->alpha = 0;
  _canvasGroupNames->alpha = 0;
  _textFactTitle->color.a = 0;
  _textFactDesc->color.a = 0;
  // Invisible buttons take no taps; they wake up when their fade starts.
  _canvasGroupButtons->interactable = false;
  _canvasGroupButtons->blocksRaycasts = false;
}

// Walks the chain in order, and once one level is completed, every later uncompleted one counts as
// unlocked. Not done, done, not done gives Locked, Completed, Unlocked. Null entries are skipped,
// and an empty isCompleted leaves all levels Locked.
std::unordered_map<std::string, LevelEvoType> ResultUI::EvoTypes(
    const LevelEvoConfig& chain, const std::function<bool(const std::string&)>& isCompleted) {
  std::unordered_map<std::string, LevelEvoType> types;
  bool afterCompleted = false;
  for (const LevelConfigPtr& level : chain.levelConfigs) {
    if (!level) continue;
    if (isCompleted && isCompleted(level->id)) {
      types[level->id] = LevelEvoType::Completed;
      afterCompleted = true;
    } else {
      types[level->id] = afterCompleted ? LevelEvoType::Unlocked : LevelEvoType::Locked;
    }
  }
  return types;
}

// Without a catalogue or a chain for this level the whole group is hidden. Without a data system
// the chain is still shown, with no level counted as completed.
void ResultUI::SetupEvoResult() {
  const LevelEvoConfig* chain = nullptr;
  if (_levelConfig) {
    if (const auto* catalogue = base::Locator<GameLevelConfigs>::Instance()) {
      chain = catalogue->GetLevelEvoConfig(_levelConfig->id);
    } else {
      base::Log::Warning("[ResultUI] No level catalogue registered; showing no chain");
    }
  }
  if (chain) {
    const UserInventoryData* inventory = nullptr;
    if (auto* data = base::Locator<DataSystem>::Instance()) {
      inventory = &data->Get<UserInventoryData>();
    } else {
      base::Log::Warning("[ResultUI] No data system registered; the chain shows no level as completed");
    }
    const auto types =
        EvoTypes(*chain, [inventory](const std::string& id) { return inventory && inventory->IsLevelCompleted(id); });
    _levelEvoUI->Setup(*chain, types, nullptr);
    CentreChainRow(chain->levelConfigs.size());
  }
  _canvasGroupEvo->alpha = 0;
  _canvasGroupEvo->Node()->SetActive(chain != nullptr);
}

void ResultUI::CentreChainRow(std::size_t levels) {
  // The row lays its tiles out from the left for its longest chain; a shorter chain is centred here,
  // with the row's title kept over the screen's centre.
  const std::size_t shown = std::min(levels, _levelEvoUI->levelUIs.size());
  // Stays zero when no tile is shown, which also avoids reading the front of an empty list.
  float centre = 0;
  if (shown > 0) {
    centre = (_levelEvoUI->levelUIs.front()->Rect().anchoredPosition.x +
              _levelEvoUI->levelUIs[shown - 1]->Rect().anchoredPosition.x) /
             2;
  }
  // Tiles at 100, 300 and 500 with two shown have their centre at 200, so the row moves to -200
  // and its title to 200 within it, back over the middle. Both values are assigned, not added, so
  // repeated calls do not drift.
  _levelEvoUI->Rect().anchoredPosition.x = -centre;
  if (_levelEvoUI->textName) _levelEvoUI->textName->Node()->Rect().anchoredPosition.x = centre;
}

// y grows downwards from the top edge, while anchored positions grow upwards, hence the minus
// signs. Each visible block moves y past itself, so the column closes up where a fact is absent.
void ResultUI::LayoutColumn() {
  const float safeTop = _visualHelper ? _visualHelper->SafeAreaTop : 0;
  const float safeBottom = _visualHelper ? _visualHelper->SafeAreaBottom : 0;
  const float height = _visualHelper && _visualHelper->CanvasSize.y > 0 ? _visualHelper->CanvasSize.y
                                                                        : VisualHelper::kDesignResolution.y;
  // Taller screens give a little of their extra height to the top margin.
  const float spare = std::max(0.0f, height - safeTop - safeBottom - VisualHelper::kDesignResolution.y);
  // A screen with 200 units more than the design height between its safe areas moves the column
  // down by 50.
  float y = safeTop + kFrameTop + spare * 0.25f;  // downwards from the top edge

  _frame->Rect().anchoredPosition = {0, -y};
  // Half a frame further down, so the halo is centred on the picture.
  _comets->Halo()->Rect().anchoredPosition = {0, -(y + VisualHelper::kResultFrameSize / 2)};
  // From the frame's top to the ribbon's top: an 800-unit frame gives 800 + 50 - 40 = 810, the 50
  // being the rim of the frame image below the picture.
  y += VisualHelper::kResultFrameSize + (kFrameArtSize - VisualHelper::kResultFrameSize) / 2 - kRibbonOverlap;
  _ribbon->Rect().anchoredPosition = {0, -(y + kRibbonSize.y / 2)};
  y += kRibbonSize.y + kGap;

  if (_textFactTitle->Node()->ActiveSelf()) {
    _textFactTitle->Node()->Rect().anchoredPosition = {0, -(y + kTitleHeight / 2)};
    y += kTitleHeight;
  }
  if (_textFactDesc->Node()->ActiveSelf()) {
    // Measured at full size; a fact longer than the room left shrinks instead of spilling.
    auto& rect = _textFactDesc->Node()->Rect();
    // An earlier call may have left best fit on and the height cut, so both are reset along with
    // the font size before measuring.
    _textFactDesc->bestFit = false;
    _textFactDesc->fontSize = _textFactDesc->maxSize;
    rect.sizeDelta = {kDescWidth, kDescMaxHeight};
    const float needed = _textFactDesc->PreferredHeight();
    // A text needing 120 units gets exactly that and keeps its size. One needing 230 is held to
    // 190 and best fit shrinks it.
    rect.sizeDelta.y = std::min(needed, kDescMaxHeight);
    _textFactDesc->bestFit = needed > kDescMaxHeight;
    rect.anchoredPosition = {0, -y};
    y += rect.sizeDelta.y + kGap;
  }
  _canvasGroupEvo->Node()->Rect().anchoredPosition = {0, -(y + kGap)};
  // Counted up from the bottom edge, so it does not depend on how far the column reached.
  _buttonRow->Rect().anchoredPosition = {0, safeBottom + kButtonRowY};
}

// ---- cells -----------------------------------------------------------------------------------------

void ResultUI::ClearCells() {
  while (_tfRootCell->ChildCount() > 0) engine::DestroyImmediate(_tfRootCell->Child(_tfRootCell->ChildCount() - 1));
  // The table holds plain pointers to components on the nodes just destroyed, so it must be
  // emptied with them.
  _cellUIs.clear();
}

// Makes one cell per grid position, row by row from the top, and staggers the pop-in of the
// coloured ones. Returns the sum of the staggered delays, which is one step after the last
// coloured cell's start and does not include that cell's own animation. Without level data nothing
// is made and the result is 0.
float ResultUI::AnimateCellUIs() {
  ClearCells();
  if (!_levelData) return 0;
  if (!_visualHelper) ResolveVisualHelper();
  const LevelRuntimeData& level = *_levelData;
  const int n = level.totalFill;
  const float s = _visualHelper->GetResultCellSize();
  // Dividing by the number of fills keeps the whole sequence near kPopInSeconds for small and
  // large pictures alike. A level without fills would divide by zero.
  const float step = n > 0 ? kPopInSeconds / static_cast<float>(n) : 0;
  float delay = 0;
  _cellUIs.assign(level.size.y, std::vector<CellUI*>(level.size.x, nullptr));
  for (int y = 0; y < level.size.y; ++y) {
    for (int x = 0; x < level.size.x; ++x) {
      engine::Node* node = _cellTemplate.Instantiate(_tfRootCell);
      node->SetName("Cell_" + std::to_string(x) + "_" + std::to_string(y));
      auto& rt = node->Rect();
      // Positions count from the top left corner of the picture, and the centred pivot lets a cell
      // grow from its middle.
      rt.anchorMin = rt.anchorMax = {0, 1};
      rt.pivot = {0.5f, 0.5f};
      rt.sizeDelta = {s, s};
      rt.anchoredPosition = _visualHelper->GetResultCellPos({x, y});
      const Color& color = level.GetColor(x, y);
      CellUI* cell = node->GetComponent<CellUI>();
      cell->SetColor(color);
      _cellUIs[y][x] = cell;
      // Fully transparent cells keep their scale and use up no delay, so the sequence has no gaps
      // where the picture is empty.
      if (color.a > 0) {
        rt.localScale = {0, 0};
        engine::Tweens::Scale(node, 1.0f, kCellPopSeconds).SetDelay(delay).SetEase(engine::Ease::OutBack);
        delay += step;
      }
    }
  }
  return delay;
}

// Gives null for an index outside the grid and also while no cells exist, since the table is then
// empty.
CellUI* ResultUI::GetCellUI(Vector2Int index) const {
  if (index.y < 0 || index.y >= static_cast<int>(_cellUIs.size())) return nullptr;
  const auto& row = _cellUIs[index.y];
  if (index.x < 0 || index.x >= static_cast<int>(row.size())) return nullptr;
  return row[index.x];
}

}  // namespace game
