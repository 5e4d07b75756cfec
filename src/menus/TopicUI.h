#pragma once
// Topic tiles of the topic lists: an ordinary or evolution topic (icon over a slowly turning,
// pulsing decoration, title, progress) and a cross-promotion tile configured remotely.
//
//   auto* tile = game::TopicUI::Create(content, {960, 250});
//   tile->Setup(pack.spriteIcon, pack.spriteRotate, pack.name, "(3/12)");
#include <memory>
#include <string>

#include "records/CrossPromoConfig.h"
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Texture.h"
#include "puzzle/PackArt.h"

namespace engine {
class Image;
class Node;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine

namespace game {

// Starts the decoration's endless motion: a random start angle, +360 degrees every 45 s, and an
// opacity pulse 1 -> 0.5 -> 1 every 4 s. Both die with the image's node.
void TurnAndPulse(engine::Image* image);

// A pack's art as a sprite, read from its file into a texture the first time it shows and shared by
// every tile that shows it while any holds it; null when the pack has none or it can not be read.
std::shared_ptr<engine::Sprite> PackArtSprite(const PackArt& art, engine::FilterMode filter);

class TopicUI : public engine::Component {
 public:
  static constexpr engine::Vec2 kSize{960, 250};
  static TopicUI* Create(engine::Node* parent, engine::Vec2 size = kSize);

  void Setup(const PackArt& spriteIcon, const PackArt& spriteRotate, const std::string& name, const std::string& info);

  engine::ui::Button* button = nullptr;
  engine::Image* imageTopic = nullptr;
  engine::Image* imageRotate = nullptr;
  engine::ui::Text* textTitle = nullptr;
  engine::ui::Text* textInfo = nullptr;

 private:
  bool _turning = false;
};

class CrossPromoTopicUI : public engine::Component {
 public:
  explicit CrossPromoTopicUI(std::string promoId) : id(std::move(promoId)) {}
  static CrossPromoTopicUI* Create(engine::Node* parent, const std::string& id, engine::Vec2 size = TopicUI::kSize);

  // Title and sub-text from the entry; the sub-text line hides when empty.
  void Setup(const CrossPromoConfig& config);
  // Asks in a confirmation popup, then opens the running platform's store page.
  void OnSelected();
  const CrossPromoConfig& Config() const { return _config; }

  std::string id;

 private:
  engine::ui::Text* _textName = nullptr;
  engine::ui::Text* _textInfo = nullptr;
  engine::Image* _imageRotate = nullptr;
  CrossPromoConfig _config;
};

}  // namespace game
