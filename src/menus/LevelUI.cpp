/*
 * Builds the nodes of level tiles and chain rows once, then refills them in place as they are
 * reused for other levels. Each Create makes the widgets and fixes their proportions from the
 * given size, and the matching Setup must follow before there is a level to show. A chain row owns
 * a fixed set of tiles, spaces them for the chain at hand and hides the rest, then adds lock,
 * opacity and button state on top of what the tile's own Setup does. A tap runs from the button
 * through the tile to the callback stored by the latest Setup.
 */
#include "menus/LevelUI.h"

#include <algorithm>

#include "base/Log.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/PictureSprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "menus/MenuArt.h"
#include "style/Style.h"

namespace game {
namespace {

engine::Node* Child(engine::Node* parent, const char* name, engine::Vec2 size, engine::Vec2 pos = {0, 0}) {
  auto* n = engine::Node::Create(name, parent);
  n->Rect().sizeDelta = size;
  n->Rect().anchoredPosition = pos;
  return n;
}

}  // namespace

LevelUI* LevelUI::Create(engine::Node* parent, engine::Vec2 size) {
  auto* root = Child(parent, "level", size);
  auto* ui = root->AddComponent<LevelUI>();
  ui->canvasGroup = root->AddComponent<engine::CanvasGroup>();
  // Without the frame art the style's rounded sprite stands in, and the border scaling below is
  // skipped.
  auto frameArt = MenuArt::Get(MenuArt::kTileFrame);
  auto* frame = root->AddComponent<engine::Image>(frameArt ? frameArt : style::RoundedSprite(), style::kTile);
  frame->type = engine::Image::Type::Sliced;
  // The frame's borders are authored for tiles of about 300 units; small chain tiles scale them down.
  if (frameArt) frame->pixelsPerUnitMultiplier = std::max(1.0f, 300.0f / std::min(size.x, size.y));
  ui->button = root->AddComponent<engine::ui::Button>();
  ui->button->SetTargetGraphic(frame);
  ui->button->pressedScale = 0.95f;
  // Registered once per tile. The handler reads the stored level and callback at tap time, so
  // Setup can swap both without touching the button.
  ui->button->onClick.AddListener([ui] { ui->OnLevelSelected(); });

  // The picture keeps its proportions inside a square well; the name sits below it.
  const float side = std::min(size.x, size.y) * 0.72f;
  // For a 300 by 360 tile the well is 216 square and centred 28.8 up, so it ends 79.2 below the
  // centre. The label's box starts 115.2 below, which leaves 36 units between them.
  const engine::Vec2 well{0, size.y * 0.08f};
  auto* picture = Child(root, "img_level", {side, side}, well);
  ui->imageLevel = picture->AddComponent<engine::Image>();
  ui->imageLevel->raycastTarget = false;
  auto* unsolved = Child(root, "img_unsolved", {side, side}, well);
  auto placeholderArt = MenuArt::Get(MenuArt::kPlaceholder);
  auto* placeholder =
      unsolved->AddComponent<engine::Image>(placeholderArt ? placeholderArt : style::RoundedSprite(),
                                            placeholderArt ? engine::Color::White() : style::kPlaceholder);
  if (!placeholderArt) placeholder->type = engine::Image::Type::Sliced;
  placeholder->raycastTarget = false;
  ui->imageUnsolved = unsolved;
  ui->textName = style::MakeText(root, "txt_name", "", std::max(30.0f, size.y * 0.12f));
  ui->textName->Node()->Rect().sizeDelta = {size.x * 0.92f, size.y * 0.16f};
  ui->textName->Node()->Rect().anchoredPosition = {0, -size.y * 0.40f};
  ui->textName->raycastTarget = false;
  return ui;
}

// A null level is stored, which makes taps do nothing, but the picture, label and node name stay
// as they were. A completed level without a picture takes the unsolved branch and ends with a
// hidden label.
void LevelUI::Setup(LevelConfigPtr level, bool isCompleted, LevelSelected onLevelSelected, bool showName) {
  _levelConfig = std::move(level);
  _onLevelSelected = std::move(onLevelSelected);
  if (!_levelConfig) return;
  Node()->SetName(_levelConfig->id);
  const auto& pic = _levelConfig->spr;
  if (isCompleted && pic) {
    imageLevel->sprite = engine::SpriteFromPicture(pic);
    // Fit the picture's aspect inside the square well.
    const float side = imageUnsolved->Rect().sizeDelta.x;
    // The side comes from the unsolved well because nothing here resizes it after Create. The
    // picture's own width would not do: a tall picture narrows it, and the next level would then
    // be fitted into that smaller side.
    const float w = static_cast<float>(pic->width), h = static_cast<float>(pic->height);
    // The longer side fills the well: a 20x10 picture in a well of 216 gets scale 10.8 and is
    // drawn 216 by 108.
    const float scale = side / std::max(w, h);
    imageLevel->Node()->Rect().sizeDelta = {w * scale, h * scale};
    imageLevel->Node()->SetActive(true);
    imageUnsolved->SetActive(false);
    textName->SetText(showName && _levelConfig->name ? *_levelConfig->name : std::string());
  } else {
    imageLevel->Node()->SetActive(false);
    imageUnsolved->SetActive(true);
    // The size label ignores showName, so an unsolved tile gives its size even where names are
    // off.
    textName->SetText(pic ? std::to_string(pic->width) + "x" + std::to_string(pic->height) : std::string());
  }
  // An empty label is hidden rather than laid out: laying out nothing drops the label's buffers,
  // and a recycled tile would allocate them again for its next name.
  textName->Node()->SetActive(!textName->GetText().empty());
}

void LevelUI::OnLevelSelected() {
  if (_onLevelSelected && _levelConfig) _onLevelSelected(_levelConfig);
}

LevelEvoUI* LevelEvoUI::Create(engine::Node* parent, engine::Vec2 size) {
  auto* root = Child(parent, "level_evo", size);
  auto* ui = root->AddComponent<LevelEvoUI>();
  ui->textName = style::MakeText(root, "txt_name", "???", 44);
  ui->textName->bold = true;
  ui->textName->Node()->Rect().sizeDelta = {size.x, size.y * 0.2f};
  ui->textName->Node()->Rect().anchoredPosition = {0, size.y * 0.40f};
  // Tiles are made at the size a short chain shows them; longer chains scale them down to fit.
  const float tile = size.y * 0.62f;
  // In a row 300 high a tile is 186 and sits 24 below the centre, so its top is at 69, clear of
  // the title box that ends at 90.
  const float y = -size.y * 0.08f;
  ui->_width = size.x;
  ui->_tile = tile;
  auto connector = MenuArt::Get(MenuArt::kConnector);
  ui->_lineArt = connector != nullptr;
  for (int i = 0; i < kTiles; ++i) {
    // One line fewer than tiles. Line i is created before both tiles it joins, so it precedes them
    // among the row's children.
    if (i + 1 < kTiles) {
      auto* line = Child(root, ("line_" + std::to_string(i)).c_str(), {24, ui->_lineArt ? 26.0f : 10.0f}, {0, y});
      auto* img = line->AddComponent<engine::Image>(connector, style::kConnector);
      img->preserveAspect = ui->_lineArt;
      img->raycastTarget = false;
      ui->lines.push_back(img);
    }
    auto* level = LevelUI::Create(root, {tile, tile});
    level->Node()->Rect().anchoredPosition = {0, y};
    // The size under the picture is read at a glance: bold ink, not the tile's small grey.
    level->textName->bold = true;
    // The tile's own rule gives 12% of its side but at least 30. The 15% here takes over once the
    // tile is larger than 200.
    level->textName->fontSize = std::max(level->textName->fontSize, tile * 0.15f);
    level->textName->color = style::kInk;
    auto lockArt = MenuArt::Get(MenuArt::kLock);
    // As a child of the tile, the lock moves, scales and hides with it. It reaches 0.51 of the
    // side from the centre, just over the upper right corner.
    auto* lock = Child(level->Node(), "img_lock", {tile * 0.34f, tile * 0.34f}, {tile * 0.34f, tile * 0.34f});
    auto* badge = lock->AddComponent<engine::Image>(style::RoundedSprite(), style::kLockBadge);
    badge->type = engine::Image::Type::Sliced;
    badge->raycastTarget = false;
    if (lockArt) {
      auto* icon = Child(lock, "icon", {tile * 0.22f, tile * 0.22f});
      auto* img = icon->AddComponent<engine::Image>(lockArt, style::kOnButton);
      img->preserveAspect = true;
      img->raycastTarget = false;
    }
    ui->locks.push_back(lock);
    ui->levelUIs.push_back(level);
  }
  return ui;
}

void LevelEvoUI::Setup(const LevelEvoConfig& chain, const std::unordered_map<std::string, LevelEvoType>& types,
                       LevelSelected onLevelSelected) {
  bool allCompleted = !chain.levelConfigs.empty();
  const std::size_t shown = std::min(chain.levelConfigs.size(), levelUIs.size());
  // Short chains get large tiles in the middle of the row; a full row scales them down.
  const float count = static_cast<float>(std::max<std::size_t>(shown, 1));
  // With width 960 and tile 186, five levels get a gap of 192 and scale 0.89, while three are
  // capped at a gap of 232.5 and keep full size.
  _gap = std::min(_width / count, _tile / 0.80f);
  const float scale = std::min(1.0f, _gap * 0.86f / _tile);
  // Connector art stops 4 units short of filling the space between tiles; a plain bar runs 8 units
  // longer than it, under the tiles' edges. Three levels with art give 232.5 - 186 - 4 = 42.5.
  const float lineLength = std::max(24.0f, _gap - _tile * scale - (_lineArt ? 4.0f : -8.0f));
  for (std::size_t i = 0; i < levelUIs.size(); ++i) {
    // Centres the shown tiles on the row: three at a gap of 232.5 land at -232.5, 0 and 232.5.
    const float x = (static_cast<float>(i) - (count - 1) * 0.5f) * _gap;
    levelUIs[i]->Node()->Rect().anchoredPosition.x = x;
    levelUIs[i]->Node()->Rect().localScale = {scale, scale};
    if (i < lines.size()) {
      lines[i]->Node()->Rect().anchoredPosition.x = x + _gap * 0.5f;
      lines[i]->Node()->Rect().sizeDelta.x = lineLength;
    }
  }
  for (std::size_t i = 0; i < levelUIs.size(); ++i) {
    LevelUI* tile = levelUIs[i];
    tile->Node()->SetActive(i < shown);
    // Hidden before the early continue, so a line left from a longer chain does not stay visible.
    if (i < lines.size()) lines[i]->Node()->SetActive(false);
    if (i >= shown) continue;
    const LevelConfigPtr& level = chain.levelConfigs[i];
    const auto it = level ? types.find(level->id) : types.end();
    const LevelEvoType t = it == types.end() ? LevelEvoType::Locked : it->second;
    allCompleted = allCompleted && t == LevelEvoType::Completed;
    tile->Setup(level, t == LevelEvoType::Completed, onLevelSelected, false);
    // A locked tile stays in plain sight, marked by its lock rather than faded out.
    tile->canvasGroup->alpha = t == LevelEvoType::Locked ? 0.8f : 1.0f;
    // Lock, opacity and button are set both ways on each call, because the tile's Setup does not
    // reset them.
    locks[i]->SetActive(t == LevelEvoType::Locked);
    tile->button->SetInteractable(t != LevelEvoType::Locked);
    if (i < lines.size() && i + 1 < shown) {
      // A connector appears once the level on its left is completed and a shown tile follows.
      lines[i]->Node()->SetActive(t == LevelEvoType::Completed);
      lines[i]->color = style::kConnector;
      lines[i]->color.a = t == LevelEvoType::Locked ? 0.5f : 1.0f;
    }
  }
  if (chain.levelConfigs.size() > levelUIs.size())
    base::Log::Warning("[LevelEvoUI] chain {0} has {1} levels, a row shows {2}", chain.id, chain.levelConfigs.size(),
                       levelUIs.size());
  textName->SetText(allCompleted ? chain.name : std::string("???"));
}

}  // namespace game
