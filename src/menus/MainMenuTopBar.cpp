#include "menus/MainMenuTopBar.h"

#include "base/Locator.h"
#include "data/DataSystem.h"
#include "records/UserInventoryData.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "menus/MenuArt.h"
#include "menus/MenuLayout.h"
#include "menus/MenuProgress.h"
#include "menus/TopicUI.h"
#include "style/Style.h"

namespace game {
namespace {

constexpr float kButton = 128;

// The face is the button's target graphic and the icon is only drawn on top of it. With kButton at
// 128 the icon measures 70.4 units and sits 4 units above the centre.
engine::ui::Button* RoundButton(engine::Node* parent, const std::string& name, const std::string& icon, float x) {
  auto* node = MenuLayout::Child(parent, name, {kButton, kButton}, {x, 0});
  auto* face = node->AddComponent<engine::Image>(MenuArt::Get(MenuArt::kRoundButton), engine::Color{1, 1, 1, 1});
  // Without the round art the face would have no shape, so the shared rounded sprite stands in. It
  // needs Sliced so its corners keep their size when stretched to the button.
  if (!face->sprite) {
    face->sprite = style::RoundedSprite();
    face->type = engine::Image::Type::Sliced;
  }
  auto* button = node->AddComponent<engine::ui::Button>();
  button->SetTargetGraphic(face);
  button->pressedScale = 0.92f;
  auto* img = MenuLayout::Child(node, "icon", {kButton * 0.55f, kButton * 0.55f}, {0, 4})
                  ->AddComponent<engine::Image>(MenuArt::Icon(icon), style::kInk);
  // The icon covers the middle of the button; if it took touches, they would land on it instead of
  // the face.
  img->raycastTarget = false;
  img->preserveAspect = true;
  return button;
}

// A full-width band of the bar where the header groups sit, between the two buttons.
engine::Node* Group(engine::Node* bar, const char* name) {
  // The buttons start 40 units from the bar's edges and are 128 wide, so they end at 168. The 170
  // inset leaves 2 units between them and the group; widening a button or its margin means
  // changing this too.
  auto* g = engine::Node::Create(name, bar);
  g->Rect().Stretch();
  g->Rect().SetOffsetMin({170, 0});
  g->Rect().SetOffsetMax({-170, 0});
  return g;
}

engine::ui::Button* Tab(engine::Node* parent, const std::string& name, const std::string& label, float x) {
  auto* b = style::MakeButton(parent, name, "txt_" + name, label, style::kTabOff, {300, 84});
  b->Node()->Rect().anchoredPosition = {x, -70};
  if (auto* img = b->Node()->GetComponent<engine::Image>()) {
    if (auto pill = MenuArt::Get(MenuArt::kPill)) img->sprite = pill;
  }
  return b;
}

void SetTab(engine::ui::Button* tab, bool selected) {
  if (!tab) return;
  if (auto* img = tab->Node()->GetComponent<engine::Image>()) img->color = selected ? style::kPrimary : style::kTabOff;
  if (auto* text = tab->Node()->GetComponentInChildren<engine::ui::Text>(true)) {
    text->color = selected ? style::kOnButton : style::kTabOffText;
  }
}

// The banner fills the band between the buttons less a margin; its text keeps kBannerInset off its ends.
constexpr engine::Vec2 kBannerSize{700, 184};
constexpr float kBannerInset = 44;
constexpr float kBannerTextWidth = kBannerSize.x - 2 * kBannerInset;

engine::Image* Banner(engine::Node* group, const char* name) {
  auto* node = MenuLayout::Child(group, name, kBannerSize, {0, 0});
  auto* img = node->AddComponent<engine::Image>(style::RoundedSprite(), style::kEvoBanner);
  img->type = engine::Image::Type::Sliced;
  img->raycastTarget = false;
  return img;
}

// White text that shrinks to fit inside the banner rather than running to its edges.
engine::ui::Text* BannerText(engine::Node* group, const char* name, float size, engine::Vec2 box, engine::Vec2 at) {
  auto* text = style::MakeText(group, name, "", size, style::kBannerText);
  text->bold = true;
  text->bestFit = true;
  text->maxSize = size;
  text->minSize = size * 0.55f;
  text->Node()->Rect().sizeDelta = box;
  text->Node()->Rect().anchoredPosition = at;
  return text;
}

}  // namespace

MainMenuTopBar* MainMenuTopBar::Create(engine::Node* parent, float topInset) {
  auto* root = engine::Node::Create("top_bar", parent);
  root->Rect().anchorMin = {0, 1};
  root->Rect().anchorMax = {1, 1};
  root->Rect().pivot = {0.5f, 1};
  root->Rect().sizeDelta = {0, kHeight + topInset};
  auto* bg = root->AddComponent<engine::Image>(MenuArt::Get(MenuArt::kTopBar), style::kTopBar);
  if (!bg->sprite) bg->sprite = style::RoundedSprite();
  bg->type = engine::Image::Type::Sliced;
  auto* ui = root->AddComponent<MainMenuTopBar>();
  // A plain fill over the sliced background's inner seams, which show at fractional screen scales.
  auto* fill = engine::Node::Create("bar_fill", root);
  fill->Rect().Stretch();
  fill->Rect().SetOffsetMin({0, 34});
  fill->AddComponent<engine::Image>(nullptr, style::kTopBar)->raycastTarget = false;

  // Everything below the safe area's top edge.
  auto* bar = engine::Node::Create("bar", root);
  bar->Rect().Stretch();
  bar->Rect().SetOffsetMax({0, -topInset});
  bar->Rect().SetOffsetMin({0, 20});

  auto* left = engine::Node::Create("left", bar);
  left->Rect().anchorMin = left->Rect().anchorMax = {0, 0.5f};
  left->Rect().sizeDelta = {kButton, kButton};
  left->Rect().anchoredPosition = {40 + kButton * 0.5f, 0};
  ui->btnBack = RoundButton(left, "btn_back", "icon_back", 0);
  ui->_backGroup = ui->btnBack->Node()->AddComponent<engine::CanvasGroup>();
  auto* right = engine::Node::Create("right", bar);
  right->Rect().anchorMin = right->Rect().anchorMax = {1, 0.5f};
  right->Rect().sizeDelta = {kButton, kButton};
  right->Rect().anchoredPosition = {-40 - kButton * 0.5f, 0};
  ui->btnSettings = RoundButton(right, "btn_settings", "icon_settings", 0);

  // Topic pages: the title and the page tabs.
  ui->world = Group(bar, "world");
  auto* title = style::MakeText(ui->world, "txt_title", "Tessel", 92, style::kInk);
  title->bold = true;
  title->Node()->Rect().sizeDelta = {700, 120};
  title->Node()->Rect().anchoredPosition = {0, 50};
  ui->tabNormal = Tab(ui->world, "tab_normal", "Topics", -160);
  ui->tabEvo = Tab(ui->world, "tab_evo", "Evolution", 160);

  // An ordinary topic: a crisp banner in its own colour, with its name and progress in white inside
  // it, kept off the banner's edges.
  ui->normalHeaderGroup = Group(bar, "normal_header");
  ui->imgNormalBanner = Banner(ui->normalHeaderGroup, "img_normal_banner");
  ui->imgNormalFx =
      MenuLayout::Decor(ui->normalHeaderGroup, "img_normal_fx", nullptr, {720, 200}, {0, 0}, engine::Color{1, 1, 1, 1});
  ui->imgNormalFx->preserveAspect = false;
  ui->txtNormalHeader = BannerText(ui->normalHeaderGroup, "txt_normal_header", 76, {kBannerTextWidth, 100}, {0, 30});
  ui->txtLevelCompleted = BannerText(ui->normalHeaderGroup, "txt_level_completed", 50, {500, 64}, {0, -50});
  ui->txtLevelCompleted->bold = false;

  // The invention collection.
  ui->inventionHeader = Group(bar, "invention_header");
  auto* inv = style::MakeText(ui->inventionHeader, "txt_invention_header", "Inventions", 76, style::kInk);
  inv->bold = true;
  inv->Node()->Rect().sizeDelta = {700, 100};
  inv->Node()->Rect().anchoredPosition = {0, 30};
  auto* invSub =
      style::MakeText(ui->inventionHeader, "txt_invention_info", "Solve them in order", 44, style::kSecondary);
  invSub->Node()->Rect().sizeDelta = {700, 70};
  invSub->Node()->Rect().anchoredPosition = {0, -50};

  // An evolution topic: the same banner with its name.
  ui->evoGroup = Group(bar, "evo_group");
  ui->imgEvoBanner = Banner(ui->evoGroup, "img_evo_banner");
  ui->imgEvoBanner->color = style::BannerColor(style::kEvoBanner);
  ui->imgEvoTitle =
      MenuLayout::Decor(ui->evoGroup, "img_evo_title", nullptr, {720, 200}, {0, 0}, engine::Color{1, 1, 1, 1});
  ui->txtEvoName = BannerText(ui->evoGroup, "txt_evo_name", 76, {kBannerTextWidth, 110}, {0, 0});

  ui->normalHeaderGroup->SetActive(false);
  ui->inventionHeader->SetActive(false);
  ui->evoGroup->SetActive(false);
  ui->SelectTab(0);
  return ui;
}

// The button's node stays active while hidden; only its alpha and its reaction to presses change,
// so the layout and the click listeners are untouched.
void MainMenuTopBar::SetBackInteractable(bool on) {
  btnBack->SetInteractable(on);
  // On the topic pages there is nowhere to go back to: the button is out of sight as well.
  if (_backGroup) _backGroup->alpha = on ? 1.0f : 0.0f;
}

void MainMenuTopBar::ShowWorld() {
  SetBackInteractable(false);
  world->SetActive(true);
  normalHeaderGroup->SetActive(false);
  inventionHeader->SetActive(false);
  evoGroup->SetActive(false);
}

void MainMenuTopBar::ShowNormalHeader(const LevelPack& pack) {
  SetBackInteractable(true);
  world->SetActive(false);
  normalHeaderGroup->SetActive(true);
  evoGroup->SetActive(false);
  txtNormalHeader->SetText(pack.name);
  static const UserInventoryData kNothing;
  auto* data = base::Locator<DataSystem>::Instance();
  const UserInventoryData& inventory = data ? data->Get<UserInventoryData>() : kNothing;
  txtLevelCompleted->SetText(MenuProgress::Text(MenuProgress::Of(pack, inventory)));
  // The topic's colour, darkened until the white text on it reads at 4.5:1.
  imgNormalBanner->color = style::BannerColor(pack.titleColor);
  // The topic's header picture is kept but not shown: stretched across the bar it only blurred.
  imgNormalFx->sprite = PackArtSprite(pack.titleFx, engine::FilterMode::Point);
  imgNormalFx->Node()->SetActive(false);
}

void MainMenuTopBar::ShowInvention() {
  SetBackInteractable(true);
  world->SetActive(false);
  normalHeaderGroup->SetActive(false);
  inventionHeader->SetActive(true);
  evoGroup->SetActive(false);
}

// Only switches the groups. The picture comes through SetEvoTitle and the name is written to
// txtEvoName from outside, so a caller opening another topic has to set both.
void MainMenuTopBar::ShowEvo() {
  SetBackInteractable(true);
  world->SetActive(false);
  normalHeaderGroup->SetActive(false);
  inventionHeader->SetActive(false);
  evoGroup->SetActive(true);
}

void MainMenuTopBar::SetEvoTitle(const PackArt& picture) {
  // Kept like the ordinary topic's picture, and for the same reason not drawn: the banner carries the name.
  imgEvoTitle->sprite = PackArtSprite(picture, engine::FilterMode::Point);
  imgEvoTitle->Node()->SetActive(false);
}

// Changes colours only and does not move the pages. A page other than 0 or 1 leaves both tabs
// unlit.
void MainMenuTopBar::SelectTab(int page) {
  SetTab(tabNormal, page == 0);
  SetTab(tabEvo, page == 1);
}

}  // namespace game
