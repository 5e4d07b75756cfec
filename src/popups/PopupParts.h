#pragma once
// Pieces the game's popups share: binding their buttons and filling their texts through the handles
// their builders kept, the title and close button of a panel, a centred row of pill buttons, the
// records they edit and leaving the game screen through the fade.
#include <functional>
#include <string>
#include <string_view>

#include "engine/Math.h"
#include "engine/Node.h"

namespace engine {
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine

namespace game {

class DataSystem;
class PopupSystem;

namespace popup_parts {

// Replaces the button's listeners with this action; a null button (a builder that did not hand it
// over) is logged.
void Bind(engine::ui::Button* button, std::function<void()> action);
// A null text is logged.
void SetText(engine::ui::Text* text, const std::string& value);
// Lays out the texts below node and hands its pictures to the renderer, so a popup's first frame
// neither rasterises glyphs nor uploads a texture (its panel's, say).
void WarmForFirstFrame(const engine::Node& node);

// The label MakeButton put on the button ("txt_*"), or null.
engine::ui::Text* LabelOf(const engine::ui::Button* button);

// Handles a popup's Build took into its own tree, pointed at the copies once the pool copied the
// template (call it from OnCloned).
template <class... T>
void Remap(const engine::CloneMap& map, T*&... handles) {
  ((handles = map.Map(handles)), ...);
}

// A bold title along the top of the panel, named "txt_title".
engine::ui::Text* MakeTitle(engine::Node* panel, const std::string& title, float top = 50);
// A round "×" button in the panel's top-right corner, named "btn_close".
engine::ui::Button* MakeCloseButton(engine::Node* panel);
// A wrapped text across the panel between `top` and `bottom` (distances from those edges).
engine::ui::Text* MakeMessage(engine::Node* panel, const std::string& name, float top, float bottom, float size = 50);
// A horizontal row of buttons, centred, `bottom` above the panel's lower edge.
engine::Node* MakeButtonRow(engine::Node* panel, float bottom = 50, float height = 120);

// The records, or null (logged) when no data system is registered.
DataSystem* Records(const char* who);
PopupSystem* Popups(const char* who);

// Covers the screen with the fade, then loads the scene; without a fade screen it loads at once.
void FadeToScene(const std::string& scene);

}  // namespace popup_parts
}  // namespace game
