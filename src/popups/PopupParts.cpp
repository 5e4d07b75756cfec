/*
 * Gives popups their common building blocks: binding buttons, filling and warming texts, laying
 * out titles, messages and button rows, finding shared systems and changing scene behind a fade.
 * The Make functions add nodes to a given panel and return a handle for the popup to keep, which
 * Bind and SetText can take later. The lookups ask the locator on each call, so nothing is cached
 * here.
 */
#include "popups/PopupParts.h"

#include "base/Locator.h"
#include "base/Log.h"
#include "data/DataSystem.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "popups/FadeScreen.h"
#include "popups/PopupSystem.h"
#include "style/Style.h"

namespace game::popup_parts {

void Bind(engine::ui::Button* button, std::function<void()> action) {
  if (!button) {
    base::Log::Error("[Popup] binding a button that was never built");
    return;
  }
  // Cleared first, so binding the same button twice still gives one action per click.
  button->onClick.RemoveAllListeners();
  button->onClick.AddListener(std::move(action));
}

void WarmForFirstFrame(const engine::Node& node) {
  for (const auto& c : node.Components()) {
    if (const auto* text = dynamic_cast<const engine::ui::Text*>(c.get())) {
      text->Refresh();
    } else if (const auto* image = dynamic_cast<const engine::Image*>(c.get())) {
      // BackendId() is called for its effect, handing the texture to the renderer; the id itself
      // is not needed.
      if (image->sprite && image->sprite->GetTexture()) image->sprite->GetTexture()->BackendId();
    }
  }
  for (std::size_t i = 0; i < node.ChildCount(); ++i) WarmForFirstFrame(*node.Child(i));
}

void SetText(engine::ui::Text* text, const std::string& value) {
  if (text) {
    text->SetText(value);
  } else {
    base::Log::Warning("[Popup] setting a text that was never built");
  }
}

engine::ui::Text* LabelOf(const engine::ui::Button* button) {
  return button ? button->Node()->GetComponentInChildren<engine::ui::Text>(true) : nullptr;
}

engine::ui::Text* MakeTitle(engine::Node* panel, const std::string& title, float top) {
  auto* text = style::MakeText(panel, "txt_title", title, 68);
  text->bold = true;
  auto& rect = text->Node()->Rect();
  rect.anchorMin = {0, 1};
  rect.anchorMax = {1, 1};
  rect.pivot = {0.5f, 1};
  rect.anchoredPosition = {0, -top};
  // The anchors span the panel's width, so the negative size is a margin: on an 800 wide panel the
  // title is 540 wide with 130 free on each side. The close button takes 28 + 96 = 124 from the
  // right edge, so it fits beside the title.
  rect.sizeDelta = {-260, 90};
  return text;
}

engine::ui::Button* MakeCloseButton(engine::Node* panel) {
  auto* button = style::MakeButton(panel, "btn_close", "txt_close", "\u00D7", style::kSecondary, {96, 96});
  auto& rect = button->Node()->Rect();
  rect.anchorMin = rect.anchorMax = {1, 1};
  rect.pivot = {1, 1};
  rect.anchoredPosition = {-28, -28};
  if (auto* label = style::ButtonLabel(button)) label->fontSize = label->maxSize = 64;
  return button;
}

engine::ui::Text* MakeMessage(engine::Node* panel, const std::string& name, float top, float bottom, float size) {
  auto* text = style::MakeText(panel, name, "", size);
  text->Node()->Rect().Stretch();
  // Offsets count from the stretched corners, so the upper right one is negative to move inwards.
  text->Node()->Rect().SetOffsetMin({60, bottom});
  text->Node()->Rect().SetOffsetMax({-60, -top});
  return text;
}

engine::Node* MakeButtonRow(engine::Node* panel, float bottom, float height) {
  auto* row = engine::Node::Create("buttons", panel);
  row->Rect().anchorMin = {0, 0};
  row->Rect().anchorMax = {1, 0};
  row->Rect().pivot = {0.5f, 0};
  row->Rect().anchoredPosition = {0, bottom};
  // Leaves 40 on each side: 720 wide on an 800 wide panel.
  row->Rect().sizeDelta = {-80, height};
  auto* layout = row->AddComponent<engine::ui::HorizontalLayoutGroup>();
  layout->spacing = 40;
  layout->childAlignment = engine::ui::Alignment::MiddleCenter;
  layout->childForceExpandWidth = false;
  layout->childForceExpandHeight = false;
  return row;
}

DataSystem* Records(const char* who) {
  auto* data = base::Locator<DataSystem>::Instance();
  if (!data) base::Log::Error("[Popup] {0}: no data system registered", who);
  return data;
}

PopupSystem* Popups(const char* who) {
  auto* popups = base::Locator<PopupSystem>::Instance();
  if (!popups) base::Log::Error("[Popup] {0}: no popup system registered", who);
  return popups;
}

void FadeToScene(const std::string& scene) {
  FadeScreen* fade = base::Locator<FadeScreen>::Instance();
  if (!fade) {
    base::Log::Warning("[Popup] no fade screen: loading {0} uncovered", scene);
    engine::SceneManager::Load(scene);
    return;
  }
  // The name is captured by value: the load runs later, when the caller's string may be gone.
  fade->FadeIn([scene] { engine::SceneManager::Load(scene); }, FadeScreen::kDefaultSeconds);
}

}  // namespace game::popup_parts
