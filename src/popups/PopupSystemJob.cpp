/*
 * Assembles the popup system at start-up and publishes it. Execute creates the object, runs the
 * builders in list order and hands what they return to Register, then sets the Locator.
 * CreateSystem can also be called alone and gives a system without templates.
 */
#include "popups/PopupSystemJob.h"

#include <memory>

#include "base/Locator.h"
#include "base/Log.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "popups/ConfirmPopup.h"
#include "popups/PopupFader.h"
#include "popups/PopupSystem.h"

namespace game {

std::vector<PopupSystemJob::PopupBuilder> PopupSystemJob::CommonPopups() {
  return {
      [](engine::Node* parent) -> Popup* { return ConfirmPopup::Build(parent); },
      [](engine::Node* parent) -> Popup* { return NoticePopup::Build(parent); },
  };
}

PopupSystem* PopupSystemJob::CreateSystem(const PopupConfig& config, int sortingOrder) {
  auto* root = engine::Node::Create("PopupSystem");
  engine::SceneManager::DontDestroyOnLoad(root);
  root->AddComponent<engine::Canvas>()->sortingOrder = sortingOrder;
  auto* faderNode = engine::Node::Create("PopupFader", root);
  faderNode->Rect().Stretch();
  faderNode->AddComponent<engine::Image>();
  auto* fader = faderNode->AddComponent<PopupFader>(config.faderDurationIn, config.faderDurationOut,
                                                    config.faderHiddenColor, config.faderShownColor);
  auto transition = std::make_shared<SimplePopupTransition>(config.transitionDurationIn, config.transitionDurationOut,
                                                            config.scaleFrom, config.easeIn, config.easeOut);
  return root->AddComponent<PopupSystem>(engine::Ref<PopupFader>(fader), transition);
}

void PopupSystemJob::Execute() {
  _system = CreateSystem(_config);
  for (const auto& build : _popups) {
    if (!build) continue;
    // The try sits inside the loop, so a builder that throws costs its own popup and the rest are
    // still registered.
    try {
      _system->Register(build(_system->Node()));
    } catch (...) {
      base::Log::CurrentException("[Popup] building a popup template failed");
    }
  }
  // Published last, so code that finds the system through the Locator also finds these templates
  // registered.
  base::Locator<PopupSystem>::Set(_system);
}

}  // namespace game
