/*
 * Supplies the shared look of the interface: contrast-checked colours, sprites with a drawn
 * fallback, and builders for roots, panels, texts and buttons. Panels and buttons tint one white
 * rounded sprite that is generated on first use, so they need no image file. Sprites loaded from
 * files are cached by name for the life of the process. MakeButton builds its label with MakeText,
 * and ButtonLabel finds that label again from the button.
 */
#include "style/Style.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <vector>

#include "base/Log.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/Assets.h"

namespace game::style {

namespace {

// Undoes the sRGB transfer curve, as the WCAG definition of relative luminance requires; channels
// are expected in the range 0 to 1.
float Linear(float c) { return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float Luminance(engine::Color c) { return 0.2126f * Linear(c.r) + 0.7152f * Linear(c.g) + 0.0722f * Linear(c.b); }

}  // namespace

// The lighter colour always goes on top, so argument order does not matter. Equal colours give 1,
// and white against black gives 1.05 / 0.05 = 21.
float ContrastRatio(engine::Color a, engine::Color b) {
  const float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// Darkens the topic colour by 7% a step until the banner text reaches the required contrast; a
// colour that already passes keeps its channels. Scaling all three channels alike keeps the hue.
// The limit of 40 steps guarantees an end: by then about 5% of the brightness is left (0.93 to the
// power of 40). The result is opaque whatever alpha the topic had.
engine::Color BannerColor(engine::Color topic) {
  engine::Color c{topic.r, topic.g, topic.b, 1};
  for (int i = 0; i < 40 && ContrastRatio(c, kBannerText) < kBannerContrast; ++i) {
    c = {c.r * 0.93f, c.g * 0.93f, c.b * 0.93f, 1};
  }
  return c;
}

// Drawn once and then shared by all callers. The pixels are white so that an Image colour tints
// them exactly. The 44-pixel border exceeds the 40-pixel radius, so slicing never stretches a
// corner; 96 - 2 * 44 leaves an 8-pixel middle to stretch.
std::shared_ptr<engine::Sprite> RoundedSprite() {
  static std::shared_ptr<engine::Sprite> sprite = [] {
    constexpr int kSize = 96;
    constexpr float kRadius = 40;
    std::vector<std::uint8_t> rgba(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        // Distance outside the rounded corner, antialiased over one pixel.
        float cx = std::clamp(x + 0.5f, kRadius, kSize - kRadius);
        float cy = std::clamp(y + 0.5f, kRadius, kSize - kRadius);
        // Away from the corners the clamped centre follows the pixel. Pixel (48, 0) is 39.5 from
        // its centre, so d is -0.5 and alpha 1; corner pixel (0, 0) is about 55.9 away, so d is
        // 15.9 and alpha 0.
        float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) - kRadius;
        float a = std::clamp(0.5f - d, 0.0f, 1.0f);
        std::uint8_t* p = &rgba[(y * kSize + x) * 4];
        p[0] = p[1] = p[2] = 255;
        p[3] = static_cast<std::uint8_t>(std::lround(a * 255));
      }
    }
    auto texture = engine::Texture::FromRgba(kSize, kSize, rgba.data(), "popup_rounded");
    return engine::Sprite::Create(texture, engine::SpriteBorder{44, 44, 44, 44}, "popup_rounded");
  }();
  return sprite;
}

// The cache key is the file name alone, so the border given at the first request stays in force
// for later ones. A failed load is cached as null too: the warning appears once per file, and a
// file added later is not noticed until a restart.
std::shared_ptr<engine::Sprite> TryUiSprite(const std::string& file, engine::SpriteBorder border) {
  static std::map<std::string, std::shared_ptr<engine::Sprite>> loaded;
  auto it = loaded.find(file);
  if (it != loaded.end()) return it->second;
  const auto path = platform::AssetsRoot() / "ui" / file;
  std::error_code ec;
  std::shared_ptr<engine::Sprite> sprite;
  // The error_code overload does not throw; a path that cannot be examined counts as missing.
  if (std::filesystem::is_regular_file(path, ec)) sprite = engine::Sprite::Load(path.string(), border);
  if (!sprite) base::Log::Warning("[UI] missing sprite {0}; a plain shape stands in", path.string());
  loaded[file] = sprite;
  return sprite;
}

std::shared_ptr<engine::Sprite> UiSprite(const std::string& file, engine::SpriteBorder border) {
  auto sprite = TryUiSprite(file, border);
  // The fallback keeps its own border and ignores the one passed in, which was meant for the
  // missing image.
  return sprite ? sprite : RoundedSprite();
}

engine::Node* MakeRoot(const std::string& name, engine::Node* parent) {
  auto* root = engine::Node::Create(name, parent);
  root->Rect().Stretch();
  return root;
}

engine::Node* MakePanel(engine::Node* parent, engine::Vec2 size, engine::Vec2 position) {
  auto* panel = engine::Node::Create("panel", parent);
  panel->Rect().sizeDelta = size;
  panel->Rect().anchoredPosition = position;
  auto* img = panel->AddComponent<engine::Image>(RoundedSprite(), kPanel);
  // Slicing keeps the corners at their drawn size whatever the panel measures.
  img->type = engine::Image::Type::Sliced;
  return panel;
}

engine::ui::Text* MakeText(engine::Node* parent, const std::string& name, const std::string& value, float size,
                           engine::Color color) {
  auto* node = engine::Node::Create(name, parent);
  auto* text = node->AddComponent<engine::ui::Text>(value, size, color);
  text->alignment = engine::ui::TextAnchor::MiddleCenter;
  text->bestFit = true;
  text->maxSize = size;
  // Best fit may shrink a text to half its size but not below 16: size 40 goes down to 20, size 24
  // only to 16.
  text->minSize = std::max(16.0f, size * 0.5f);
  return text;
}

engine::ui::Button* MakeButton(engine::Node* parent, const std::string& name, const std::string& labelName,
                               const std::string& label, engine::Color color, engine::Vec2 size) {
  auto* node = engine::Node::Create(name, parent);
  node->Rect().sizeDelta = size;
  auto* img = node->AddComponent<engine::Image>(RoundedSprite(), color);
  img->type = engine::Image::Type::Sliced;
  auto* button = node->AddComponent<engine::ui::Button>();
  // The button needs its own background as target graphic; the label is a separate child node.
  button->SetTargetGraphic(img);
  button->pressedScale = 0.96f;
  auto* text = MakeText(node, labelName, label, kButtonTextSize, kOnButton);
  text->bold = true;
  // The label fills the button's area, so best fit shrinks long captions to the button rather than
  // to a default rectangle.
  text->Node()->Rect().Stretch();
  return button;
}

engine::ui::Text* ButtonLabel(const engine::ui::Button* button) {
  return button ? button->Node()->GetComponentInChildren<engine::ui::Text>(true) : nullptr;
}

}  // namespace game::style
