#include "services/ads/RewardedVideoOverlay.h"

#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Scene.h"
#include "style/Style.h"

namespace game {

void RewardedVideoOverlay::Show() {
  if (IsShown() || !engine::Application::Current()) return;
  auto* root = engine::Node::Create(kNodeName);
  engine::SceneManager::DontDestroyOnLoad(root);
  root->AddComponent<engine::Canvas>()->sortingOrder = kSortingOrder;
  auto* panel = engine::Node::Create("img_video", root);
  panel->Rect().Stretch();
  panel->AddComponent<engine::Image>()->color = engine::Color{0.05f, 0.05f, 0.08f, 0.94f};
  style::MakeText(panel, "txt_video", "Rewarded video", 72, engine::Color::White());
  _root = root->Handle();
}

void RewardedVideoOverlay::Hide() {
  if (engine::Node* root = _root.Get()) engine::Destroy(root);
  _root = {};
}

bool RewardedVideoOverlay::IsShown() { return _root.Get() != nullptr; }

}  // namespace game
