/*
 * Draws a marker under each current touch, up to kMarkers, on a canvas that survives scene
 * changes. Create builds all the markers up front, inactive; SetOn switches drawing, and
 * LateUpdate places them each frame while it is on. Markers are used from index 0 upwards, so
 * _shown alone tells which ones are active.
 */
#include "console/TouchCursorUI.h"

#include <string>

#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "platform/Input.h"
#include "style/Style.h"

namespace game {

TouchCursorUI* TouchCursorUI::Create() {
  auto* root = engine::Node::Create("touch_cursor");
  engine::SceneManager::DontDestroyOnLoad(root);
  auto* canvas = root->AddComponent<engine::Canvas>();
  canvas->sortingOrder = kSortingOrder;
  auto* group = root->AddComponent<engine::CanvasGroup>();
  group->blocksRaycasts = false;
  group->interactable = false;
  auto* ui = root->AddComponent<TouchCursorUI>();
  for (int i = 0; i < kMarkers; ++i) {
    auto* marker = engine::Node::Create("img_touch_" + std::to_string(i), root);
    // Both anchors sit at the parent's zero corner, from which LateUpdate measures touch
    // positions.
    marker->Rect().SetAnchors({0, 0}, {0, 0});
    marker->Rect().sizeDelta = {kSize, kSize};
    auto* image = marker->AddComponent<engine::Image>(style::RoundedSprite(), engine::Color{1, 0.35f, 0.2f, 0.55f});
    image->type = engine::Image::Type::Sliced;
    image->raycastTarget = false;
    marker->SetActive(false);
    ui->_markers[static_cast<std::size_t>(i)] = marker;
  }
  return ui;
}

void TouchCursorUI::SetOn(bool on) {
  _on = on;
  if (!on) {
    for (auto* m : _markers) m->SetActive(false);
    // LateUpdate returns early while off, so the count has to be cleared here.
    _shown = 0;
  }
}

// After the update phase, so the markers sit where this frame's touches are.
void TouchCursorUI::LateUpdate() {
  if (!_on) return;
  const auto* canvas = Node()->GetComponent<engine::Canvas>();
  const float scale = canvas ? canvas->ScaleFactor() : 1;
  int shown = 0;
  for (const auto& touch : platform::Input::Touches()) {
    if (shown >= kMarkers) break;
    engine::Node* marker = _markers[static_cast<std::size_t>(shown++)];
    // Converts screen units to canvas units: x 600 at scale 2 becomes 300.
    marker->Rect().anchoredPosition = {touch.position.x / scale, touch.position.y / scale};
    if (!marker->ActiveSelf()) marker->SetActive(true);
  }
  // Hides just the markers left over from the last frame: with _shown 3 and shown 1, indices 1 and
  // 2.
  for (int i = shown; i < _shown; ++i) _markers[static_cast<std::size_t>(i)]->SetActive(false);
  _shown = shown;
}

}  // namespace game
