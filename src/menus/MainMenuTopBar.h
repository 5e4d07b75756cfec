#pragma once
// The main menu's header: back and settings buttons, and one of four header groups — the game's
// title with the page tabs on the topic pages, the open topic's name and progress, the invention
// collection's header, or the open evolution topic's title picture.
#include "engine/Component.h"
#include "puzzle/LevelPack.h"

namespace engine {
class CanvasGroup;
class Image;
class Node;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine

namespace game {

class MainMenuTopBar : public engine::Component {
 public:
  static constexpr float kHeight = 300;
  // Under a full-screen parent; topInset: the safe area's top, in layout units.
  static MainMenuTopBar* Create(engine::Node* parent, float topInset);

  void ShowWorld();
  void ShowNormalHeader(const LevelPack& pack);
  void ShowEvo();
  void ShowInvention();
  void SetEvoTitle(const PackArt& picture);
  // The page tabs follow the pages.
  void SelectTab(int page);

  engine::ui::Button* btnBack = nullptr;
  engine::ui::Button* btnSettings = nullptr;
  engine::ui::Button* tabNormal = nullptr;
  engine::ui::Button* tabEvo = nullptr;
  engine::Node* world = nullptr;
  engine::Node* normalHeaderGroup = nullptr;
  engine::ui::Text* txtNormalHeader = nullptr;
  engine::ui::Text* txtLevelCompleted = nullptr;
  engine::Image* imgNormalBanner = nullptr;
  engine::Image* imgNormalFx = nullptr;
  engine::Node* inventionHeader = nullptr;
  engine::Node* evoGroup = nullptr;
  engine::Image* imgEvoBanner = nullptr;
  engine::Image* imgEvoTitle = nullptr;
  engine::ui::Text* txtEvoName = nullptr;

 private:
  void SetBackInteractable(bool on);
  engine::CanvasGroup* _backGroup = nullptr;
};

}  // namespace game
