#pragma once
// "SplashScene": the title art (a pixel-mosaic logo and the game's name) and a loading indicator,
// shown while the boot sequence runs.
#include <vector>

#include "engine/Component.h"

namespace engine {
class CanvasGroup;
class Graphic;
class Node;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine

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

// What the splash's builders made and the boot drives.
struct SplashParts {
  engine::Node* root = nullptr;
  engine::CanvasGroup* consentPanel = nullptr;
  engine::ui::Button* accept = nullptr;
  engine::CanvasGroup* loading = nullptr;
  engine::ui::Text* progress = nullptr;
};

// The data-use panel under root, named "ConsentPanel", hidden (its opacity group at 0, touches
// passing through) until the consent job shows it; "btn_accept" accepts. Fills the consent handles.
void BuildConsentPanel(engine::Node* root, SplashParts& parts);
// Builds the splash view under a new root canvas. The loading indicator and "txt_loading" sit in the
// opacity group "Loading".
SplashParts BuildSplashView();
// Registers "SplashScene" with the scene manager.
void RegisterSplashScene();

}  // namespace game
