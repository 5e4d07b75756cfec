/*
 * Lays out the invention levels as a timeline, a header followed by cards left and right of a
 * central spine. Setup on the selector pairs each level with its lock state on the first open, and
 * the list callbacks map a row to a level by subtracting the header. A recycled entry receives its
 * level through its own Setup, which switches between solved picture and placeholder, and it
 * passes a click on to the callback it was given.
 */
#include "menus/LevelSelectorInventionUI.h"

#include <algorithm>

#include "records/UserInventoryData.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/PictureSprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "menus/MenuArt.h"
#include "menus/MenuLayout.h"
#include "style/Style.h"

namespace game {
namespace {

constexpr engine::Vec2 kCard{420, 470};
constexpr float kSide = 250;  // card and year centres from the spine
constexpr float kWell = 320;

// Width first: a picture 10 wide and 15 high gives "10x15", no picture an empty text, which Setup
// then hides.
std::string SizeText(const PicturePtr& pic) {
  return pic ? std::to_string(pic->width) + "x" + std::to_string(pic->height) : std::string();
}

}  // namespace

LevelInventionUI* LevelInventionUI::Create(engine::Node* parent, bool leftSide) {
  auto* root = engine::Node::Create(leftSide ? "left" : "right", parent);
  root->Rect().sizeDelta = {0, kHeight};
  auto* ui = root->AddComponent<LevelInventionUI>();
  const float card = leftSide ? -kSide : kSide;

  // The spine runs through the whole cell so consecutive entries join; the knot marks this entry.
  ui->decors.push_back(
      MenuLayout::Decor(root, "decor_spine", MenuArt::kTimelineLine, {16, kHeight + 2}, {0, 0}, style::kMuted));
  // The gap between spine and card: 250 - 420 / 2 = 40 units. The branch is centred 20 units from
  // the spine on the card's side, so it spans that gap exactly.
  const float branch = kSide - kCard.x * 0.5f;
  ui->decors.push_back(MenuLayout::Decor(root, "decor_branch", MenuArt::kTimelineBranch, {branch, 16},
                                         {(leftSide ? -0.5f : 0.5f) * branch, 0}, style::kMuted));
  ui->decors.push_back(MenuLayout::Decor(root, "decor_knot", MenuArt::kTimelineKnot, {64, 64}, {0, 0}, style::kMuted));

  auto* cardNode = MenuLayout::Child(root, "card", kCard, {card, 0});
  ui->canvasGroup = cardNode->AddComponent<engine::CanvasGroup>();
  auto* frame = cardNode->AddComponent<engine::Image>(MenuArt::Get(MenuArt::kTileFrame), engine::Color{1, 1, 1, 1});
  if (!frame->sprite) frame->sprite = style::RoundedSprite();
  frame->type = engine::Image::Type::Sliced;
  ui->button = cardNode->AddComponent<engine::ui::Button>();
  ui->button->SetTargetGraphic(frame);
  ui->button->pressedScale = 0.96f;
  ui->button->onClick.AddListener([ui] { ui->OnLevelSelected(); });

  auto* picture = MenuLayout::Child(cardNode, "img_level", {kWell, kWell}, {0, 40});
  ui->imageLevel = picture->AddComponent<engine::Image>();
  ui->imageLevel->raycastTarget = false;
  auto* unsolved = MenuLayout::Decor(cardNode, "img_unsolved", MenuArt::kPlaceholder, {kWell, kWell}, {0, 40},
                                     engine::Color{1, 1, 1, 1});
  if (!unsolved->sprite) {
    unsolved->sprite = style::RoundedSprite();
    unsolved->type = engine::Image::Type::Sliced;
    unsolved->color = {0.90f, 0.89f, 0.86f, 1};
  }
  ui->imageUnsolved = unsolved->Node();
  ui->textName = style::MakeText(cardNode, "txt_name", "", 44);
  ui->textName->Node()->Rect().sizeDelta = {kCard.x - 40, 70};
  // The label centre lies at -235 + 55 = -180, so its 70 units reach from -215 to -145, clear of
  // the picture area, which ends at 40 - 160 = -120.
  ui->textName->Node()->Rect().anchoredPosition = {0, -kCard.y * 0.5f + 55};
  ui->lockBadge = MenuLayout::Decor(cardNode, "img_lock", MenuArt::kLock, {72, 72},
                                    {kCard.x * 0.5f - 50, kCard.y * 0.5f - 50}, style::kSecondary)
                      ->Node();

  ui->textTime = style::MakeText(root, "txt_time", "", 72, style::kYear);
  ui->textTime->bold = true;
  ui->textTime->Node()->Rect().sizeDelta = {kSide * 1.4f, 110};
  // The opposite sign of the card's offset puts the year on the other side of the spine.
  ui->textTime->Node()->Rect().anchoredPosition = {-card, 0};
  return ui;
}

void LevelInventionUI::Setup(const LevelConfigPtr& level, LevelInventionType type,
                             const LevelSelected& onLevelSelected) {
  // Stored before the null check, so an entry given no level does not keep the click target of its
  // last one.
  _levelConfig = level;
  _onLevelSelected = onLevelSelected;
  if (!level) return;
  Node()->SetName(level->id);
  const auto& pic = level->spr;
  if (type == LevelInventionType::Completed && pic) {
    imageLevel->sprite = engine::SpriteFromPicture(pic);
    const float w = static_cast<float>(pic->width), h = static_cast<float>(pic->height);
    // Scales by the longer side, keeping the proportions: a 20x10 picture gets 320 / 20 = 16 and
    // becomes 320 by 160.
    const float scale = kWell / std::max(w, h);
    imageLevel->Node()->Rect().sizeDelta = {w * scale, h * scale};
    imageLevel->Node()->SetActive(true);
    imageUnsolved->SetActive(false);
    // "1608/Telescope": the year goes beside the spine, the name under the picture.
    const std::string& name = level->name ? *level->name : level->id;
    // Splits at the first slash; a name without one leaves the year empty, which also wipes the
    // year of the entry's previous level.
    const auto slash = name.find('/');
    if (slash == std::string::npos) {
      textTime->SetText(std::string());
      textName->SetText(name);
    } else {
      textTime->SetText(name.substr(0, slash));
      textName->SetText(name.substr(slash + 1));
    }
    for (engine::Image* d : decors) d->color = style::kTimelineDone;
  } else {
    imageLevel->Node()->SetActive(false);
    imageUnsolved->SetActive(true);
    textName->SetText(SizeText(pic));
    textTime->SetText(std::string());
    for (engine::Image* d : decors) d->color = style::kMuted;
  }
  // Empty labels hide instead of being laid out empty, which would drop their buffers.
  textTime->Node()->SetActive(!textTime->GetText().empty());
  textName->Node()->SetActive(!textName->GetText().empty());
  const bool locked = type == LevelInventionType::Locked;
  // Set for every state and not just when locked, because a recycled entry may have shown a locked
  // level before.
  canvasGroup->alpha = locked ? 0.55f : 1.0f;
  button->SetInteractable(!locked);
  lockBadge->SetActive(locked);
}

void LevelInventionUI::OnLevelSelected() {
  if (_onLevelSelected && _levelConfig) _onLevelSelected(_levelConfig);
}

namespace {

// The timeline's header: a ribbon and the start of the spine.
engine::Node* BuildTop(engine::Node* parent) {
  auto* root = engine::Node::Create("top", parent);
  root->Rect().sizeDelta = {0, LevelSelectorInventionUI::kTopHeight};
  const float h = LevelSelectorInventionUI::kTopHeight;
  // The line covers the lower half of the header, from its middle down to -219, where the first
  // entry's spine takes over.
  MenuLayout::Decor(root, "decor_spine", MenuArt::kTimelineLine, {16, h * 0.5f}, {0, -h * 0.25f}, style::kMuted);
  auto* ribbon = MenuLayout::Decor(root, "decor_ribbon", MenuArt::kTimelineRibbon, {640, 160}, {0, 40}, style::kYear);
  auto* text = style::MakeText(ribbon->Node(), "txt_timeline", "Through the Ages", 56, engine::Color{1, 1, 1, 1});
  text->bold = true;
  text->Node()->Rect().sizeDelta = {460, 90};
  text->Node()->Rect().anchoredPosition = {0, 18};
  // 80 high and centred at -219 + 40 = -179, the knot rests on the bottom edge of the header.
  MenuLayout::Decor(root, "decor_knot", MenuArt::kTimelineKnot, {80, 80}, {0, -h * 0.5f + 40}, style::kMuted);
  return root;
}

}  // namespace

LevelSelectorInventionUI* LevelSelectorInventionUI::Create(engine::Node* parent) {
  auto* root = engine::Node::Create("level_selector_invention", parent);
  MenuLayout::Stretch(root);
  auto* ui = root->AddComponent<LevelSelectorInventionUI>();
  BuildList(root, ui);
  // Has to follow BuildList, which creates the list view and sets a top padding of 30; the header
  // starts flush with the top.
  ui->listView->paddingTop = 0;
  ui->listView->RegisterTemplate("top", engine::Template([](engine::Node* p) { return BuildTop(p); }));
  ui->listView->RegisterTemplate(
      "left", engine::Template([](engine::Node* p) { return LevelInventionUI::Create(p, true)->Node(); }));
  ui->listView->RegisterTemplate(
      "right", engine::Template([](engine::Node* p) { return LevelInventionUI::Create(p, false)->Node(); }));
  return ui;
}

void LevelSelectorInventionUI::Setup(const LevelPack& levelPack, LevelSelected onLevelSelected) {
  // Rows and lock states are built on the first call and kept; held pictures, remembered topic and
  // position are renewed on each.
  if (!_isInitialized) {
    _isInitialized = true;
    const auto types = MenuProgress::InventionTypes(levelPack.levelConfigs, Inventory());
    _levelData.clear();
    for (std::size_t i = 0; i < levelPack.levelConfigs.size(); ++i)
      _levelData.push_back({levelPack.levelConfigs[i], types[i]});
  }
  HoldPictures(levelPack.levelConfigs);
  OpenList(levelPack.id, std::move(onLevelSelected));
}

int LevelSelectorInventionUI::NumberOfCells(engine::ui::RecyclingListView&) {
  // One more than the levels, for the header: an empty pack still shows that one row.
  return static_cast<int>(_levelData.size()) + 1;
}

float LevelSelectorInventionUI::CellHeight(engine::ui::RecyclingListView&, int index) {
  return index == 0 ? kTopHeight : LevelInventionUI::kHeight;
}

engine::ui::RecyclingListCell* LevelSelectorInventionUI::CellForIndex(engine::ui::RecyclingListView& list, int index) {
  if (index == 0) return list.CreateCell("top");
  // Level 0 sits in row 1 and goes left, level 1 in row 2 goes right, and so on.
  return list.CreateCell(index % 2 == 1 ? "left" : "right");
}

void LevelSelectorInventionUI::FillCell(engine::ui::RecyclingListView&, engine::ui::RecyclingListCell& cell,
                                        int index) {
  if (index == 0) return;
  auto* entry = cell.Node()->GetComponent<LevelInventionUI>();
  // The header has returned already, so index is at least 1 and the subtraction cannot wrap: row 5
  // shows level 4.
  const std::size_t i = static_cast<std::size_t>(index - 1);
  if (!entry || i >= _levelData.size()) return;
  entry->Setup(_levelData[i].config, _levelData[i].type, _onLevelSelected);
}

}  // namespace game
