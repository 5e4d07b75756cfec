#pragma once
// The look shared by our popups: rounded panels and pill buttons from one generated sprite, our
// palette, and builders that name every node after what it is.
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/Texture.h"

namespace engine {
class Node;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine

namespace game::style {

inline constexpr engine::Color kPanel{0.98f, 0.97f, 0.94f, 1};
inline constexpr engine::Color kInk{0.16f, 0.17f, 0.23f, 1};
inline constexpr engine::Color kPrimary{0.22f, 0.52f, 0.86f, 1};
inline constexpr engine::Color kSecondary{0.62f, 0.64f, 0.70f, 1};
inline constexpr engine::Color kOnButton{1, 1, 1, 1};
inline constexpr float kButtonTextSize = 48;  // MakeButton's label, bold

// A white rounded rectangle with 9-slice borders, tinted by each image that uses it.
std::shared_ptr<engine::Sprite> RoundedSprite();
// A sprite of assets/ui/<file>, loaded once; null, with one warning per file, when the file is
// missing or unreadable.
std::shared_ptr<engine::Sprite> TryUiSprite(const std::string& file, engine::SpriteBorder border = {});
// The same, with the rounded sprite standing in for a missing file, so a screen never loses a
// control to a missing picture.
std::shared_ptr<engine::Sprite> UiSprite(const std::string& file, engine::SpriteBorder border = {});

// A full-screen popup root under parent: stretched, named, ready for the popup component.
engine::Node* MakeRoot(const std::string& name, engine::Node* parent);
// A centred rounded panel of the given size.
engine::Node* MakePanel(engine::Node* parent, engine::Vec2 size, engine::Vec2 position = {0, 0});
engine::ui::Text* MakeText(engine::Node* parent, const std::string& name, const std::string& text, float size,
                           engine::Color color = kInk);
// A pill button whose label is a child named "txt_" + label name.
engine::ui::Button* MakeButton(engine::Node* parent, const std::string& name, const std::string& labelName,
                               const std::string& label, engine::Color color, engine::Vec2 size);
// The label MakeButton put on the button.
engine::ui::Text* ButtonLabel(const engine::ui::Button* button);

}  // namespace game::style
