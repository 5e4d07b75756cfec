/*
 * Builds the two kinds of menu tile, topic and cross-promotion, on one shared skeleton, and
 * animates their backdrops. Create assembles the nodes and hands the parts to a component on the
 * tile's root; Setup then fills in art and texts and may be called again on the same tile. A tap
 * on a topic tile is left to whoever listens to its button, while a promotion tile handles its own
 * by asking for confirmation and then opening a store link.
 */
#include "menus/TopicUI.h"

#include <random>

#include "base/Locator.h"
#include "base/Log.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "menus/MenuArt.h"
#include "platform/AppInfo.h"
#include "platform/Url.h"
#include "popups/ConfirmPopup.h"
#include "popups/PopupSystem.h"
#include "style/Style.h"

namespace game {
namespace {

engine::Node* Child(engine::Node* parent, const char* name, engine::Vec2 size, engine::Vec2 pos = {0, 0}) {
  auto* n = engine::Node::Create(name, parent);
  n->Rect().sizeDelta = size;
  n->Rect().anchoredPosition = pos;
  return n;
}

engine::Image* Picture(engine::Node* parent, const char* name, engine::Vec2 size, engine::Vec2 pos) {
  auto* img = Child(parent, name, size, pos)->AddComponent<engine::Image>();
  // Pictures lie over the tile's button, so they are kept out of hit testing and taps reach the
  // frame.
  img->raycastTarget = false;
  img->preserveAspect = true;
  return img;
}

// Shared skeleton of both tiles: framed, clickable root with decoration, icon, title and info.
struct Tile {
  engine::Node* root;
  engine::ui::Button* button;
  engine::Image* frame;
  engine::Image* rotate;
  engine::Image* icon;
  engine::ui::Text* title;
  engine::ui::Text* info;
};

Tile BuildTile(engine::Node* parent, const char* name, engine::Vec2 size, engine::Color frameColor) {
  Tile t{};
  t.root = Child(parent, name, size);
  t.frame = t.root->AddComponent<engine::Image>(MenuArt::Get(MenuArt::kTileFrame), frameColor);
  // The frame is also the button's target graphic, so it gets a plain rounded sprite when the menu
  // art has none.
  if (!t.frame->sprite) t.frame->sprite = style::RoundedSprite();
  t.frame->type = engine::Image::Type::Sliced;
  t.button = t.root->AddComponent<engine::ui::Button>();
  t.button->SetTargetGraphic(t.frame);
  t.button->pressedScale = 0.97f;

  // The art column on the left; the decoration is larger than the icon and turns behind it.
  const float art = size.y * 0.80f;
  // The column's centre lies 0.6 of the height in from the left edge. On a 900 by 200 tile the art
  // is 160 wide and centred at -330, which leaves 40 free on its left.
  const float artX = -size.x * 0.5f + size.y * 0.60f;
  auto* artNode = Child(t.root, "art", {art, art}, {artX, 0});
  t.rotate = Picture(artNode, "img_rotate", {art * 1.1f, art * 1.1f}, {0, 0});
  t.icon = Picture(artNode, "img_topic", {art * 0.72f, art * 0.72f}, {0, 0});

  const float textLeft = artX + art * 0.5f + 40;
  // The text runs from 40 past the art to 130 short of the right edge, clear of the chevron. On a
  // 900 by 200 tile it starts at -210 and is 530 wide. The width works out as tile width minus
  // height minus 170, so a tile must be wider than its height plus 170 to have room for text.
  const float textWidth = size.x * 0.5f - textLeft - 130;
  t.title = style::MakeText(t.root, "txt_title", "", 58);
  t.title->bold = true;
  t.title->alignment = engine::ui::TextAnchor::LowerLeft;
  t.title->Node()->Rect().sizeDelta = {textWidth, 80};
  t.title->Node()->Rect().anchoredPosition = {textLeft + textWidth * 0.5f, 40};
  t.info = style::MakeText(t.root, "txt_info", "", 42, style::kInfo);
  t.info->alignment = engine::ui::TextAnchor::UpperLeft;
  t.info->Node()->Rect().sizeDelta = {textWidth, 60};
  t.info->Node()->Rect().anchoredPosition = {textLeft + textWidth * 0.5f, -30};

  auto* chevron = Picture(t.root, "img_chevron", {56, 56}, {size.x * 0.5f - 70, 0});
  chevron->sprite = MenuArt::Get(MenuArt::kChevron);
  chevron->color = style::kSecondary;
  chevron->Node()->SetActive(chevron->sprite != nullptr);
  return t;
}

}  // namespace

// Returns null both for a pack without art and for a file that does not load; callers test the
// sprite and hide the image.
std::shared_ptr<engine::Sprite> PackArtSprite(const PackArt& art, engine::FilterMode filter) {
  if (!art) return nullptr;
  auto sprite = engine::Sprite::Load(art.Path().string());
  if (sprite) sprite->GetTexture()->SetFilter(filter);
  return sprite;
}

void TurnAndPulse(engine::Image* image) {
  if (!image) return;
  // One generator serves all tiles; the random starting angle keeps neighbouring backdrops from
  // turning in step.
  static std::mt19937 random{std::random_device{}()};
  engine::Node* node = image->Node();
  // Earlier tweens on the node go first, so that a second call does not leave two rotations
  // competing for the same angle.
  engine::Tweens::KillNode(node);
  const float start = std::uniform_real_distribution<float>(0, 360)(random);
  node->Rect().localRotation = start;
  // Linear easing and incremental loops join the turns without a jump: a start of 90 runs to 450,
  // and the next loop carries on from there.
  engine::Tweens::Rotate(node, start + 360, 45)
      .SetEase(engine::Ease::Linear)
      .SetLoops(-1, engine::LoopType::Incremental)
      .SetAmbient();
  image->color.a = 1;
  // Yoyo runs the fade back and forth between full and half opacity instead of snapping back at
  // each loop.
  engine::Tweens::Fade(image, 0.5f, 2).SetLoops(-1, engine::LoopType::Yoyo).SetAmbient();
}

TopicUI* TopicUI::Create(engine::Node* parent, engine::Vec2 size) {
  Tile t = BuildTile(parent, "topic", size, style::kTile);
  auto* ui = t.root->AddComponent<TopicUI>();
  ui->button = t.button;
  ui->imageTopic = t.icon;
  ui->imageRotate = t.rotate;
  ui->textTitle = t.title;
  ui->textInfo = t.info;
  return ui;
}

void TopicUI::Setup(const PackArt& spriteIcon, const PackArt& spriteRotate, const std::string& name,
                    const std::string& info) {
  imageTopic->sprite = PackArtSprite(spriteIcon, engine::FilterMode::Point);
  imageTopic->Node()->SetActive(imageTopic->sprite != nullptr);
  // The backdrop is painted art, not pixel art: smooth it when scaled.
  imageRotate->sprite = PackArtSprite(spriteRotate, engine::FilterMode::Bilinear);
  imageRotate->Node()->SetActive(imageRotate->sprite != nullptr);
  textTitle->SetText(name);
  textInfo->SetText(info);
  // A rebuilt list makes new tiles; an old tile set up again keeps its motion going.
  if (!_turning && imageRotate->sprite) {
    TurnAndPulse(imageRotate);
    _turning = true;
  }
}

CrossPromoTopicUI* CrossPromoTopicUI::Create(engine::Node* parent, const std::string& id, engine::Vec2 size) {
  Tile t = BuildTile(parent, ("promo_" + id).c_str(), size, style::kPromoFrame);
  t.icon->sprite = MenuArt::Get(MenuArt::kPromoIcon);
  t.icon->color = style::kPromoAccent;
  t.rotate->sprite = MenuArt::Get(MenuArt::kTimelineKnot);
  t.rotate->color = {style::kPromoAccent.r, style::kPromoAccent.g, style::kPromoAccent.b, 0.35f};
  auto* ui = t.root->AddComponent<CrossPromoTopicUI>(id);
  ui->_textName = t.title;
  ui->_textInfo = t.info;
  ui->_imageRotate = t.rotate;
  // The raw pointer is sound because the component sits on the same root node as the button that
  // calls it.
  t.button->onClick.AddListener([ui] { ui->OnSelected(); });
  if (t.rotate->sprite) TurnAndPulse(t.rotate);
  return ui;
}

void CrossPromoTopicUI::Setup(const CrossPromoConfig& config) {
  // Kept as a copy because OnSelected reads the message, button texts and links from it long after
  // Setup has returned.
  _config = config;
  _textName->SetText(config.name.value_or(""));
  const std::string info = config.info.value_or("");
  _textInfo->SetText(info);
  // An absent and an empty info text are treated alike: the line is hidden.
  _textInfo->Node()->SetActive(!info.empty());
}

void CrossPromoTopicUI::OnSelected() {
  auto* popups = base::Locator<PopupSystem>::Instance();
  if (!popups) {
    base::Log::Warning("[MainMenu] no popup system for the cross-promotion {0}", id);
    return;
  }
  ConfirmPopup::Data data;
  data.message = _config.content;
  data.yesString = _config.actionText.value_or("Open Store");
  data.noString = _config.cancelText.value_or("Later");
  // Resolved now and captured by value, so an open popup keeps its link even if the tile is set up
  // again meanwhile. Every platform other than iOS takes the Android link, and a missing one
  // becomes an empty string, which the yes handler logs instead of opening.
  const std::string url =
      platform::AppInfo::IsIOS() ? _config.iOSStoreUrl.value_or("") : _config.androidStoreUrl.value_or("");
  data.onYes = [url] {
    if (url.empty()) {
      base::Log::Warning("[MainMenu] cross-promotion without a store link");
      return;
    }
    platform::Url::Open(url);
  };
  try {
    // The data is assigned after Show returns; if Show throws, the failure is logged here and does
    // not escape into the button's click handling.
    popups->Show<ConfirmPopup>().data = data;
  } catch (const std::exception& e) {
    base::Log::Error("[MainMenu] cross-promotion popup: {0}", e.what());
  }
}

}  // namespace game
