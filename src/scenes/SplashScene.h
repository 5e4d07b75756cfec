#pragma once
// "SplashScene": the title art (a pixel-mosaic logo and the game's name) and a loading indicator,
// shown while the boot sequence runs.
#include <vector>

#include "engine/Component.h"

namespace engine {
class Graphic;
}

namespace game {

inline constexpr const char* kSplashSceneName = "SplashScene";

// A ring of dots that turns in steps while the dot at the head glows brightest.
class LoadingIndicator : public engine::Component {
 public:
  float secondsPerTurn = 1.2f;
  void Add(engine::Graphic* dot) { _dots.push_back(dot); }
  void Update() override;

 private:
  std::vector<engine::Graphic*> _dots;
  double _time = 0;
};

class SplashSceneUI : public engine::Component {
 public:
  // The privacy-policy link: opens the page named by the deployment settings in the system browser.
  void OpenWeb();
};

// The data-use panel under root, named "ConsentPanel", hidden (its opacity group at 0, touches
// passing through) until the consent job shows it; "btn_accept" accepts.
engine::Node* BuildConsentPanel(engine::Node* root);
// Builds the splash view under a new root canvas; returns the view's root. The loading indicator and
// "txt_loading" sit in the opacity group "Loading".
engine::Node* BuildSplashView();
// Registers "SplashScene" with the scene manager.
void RegisterSplashScene();

}  // namespace game
