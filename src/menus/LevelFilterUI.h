#pragma once
// A panel of board-size buttons (10, 15, 20, ...): picking one colours it as selected, hides the
// panel and announces the size. Nothing filters a list by it yet.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/Event.h"
#include "style/Style.h"

namespace engine {
class Image;
namespace ui {
class Button;
}
}  // namespace engine

namespace game {

class LevelFilterButton : public engine::Component {
 public:
  explicit LevelFilterButton(int buttonSize = 0) : size(buttonSize) {}
  engine::Image* image = nullptr;
  engine::ui::Button* button = nullptr;
  int size = 0;
};

class LevelFilterUI : public engine::Component {
 public:
  static LevelFilterUI* Create(engine::Node* parent, const std::vector<int>& sizes);

  // Hides the panel; a button that is not selected yet becomes the selected one (event if asked).
  void SelectButton(LevelFilterButton* button, bool invokeEvent);
  // Selects the first button without the event.
  void Reset();
  void Show();
  void Hide();

  int CurrentSize() const { return _currentSize; }
  LevelFilterButton* SelectedButton() const { return _selectedButton; }
  const std::vector<LevelFilterButton*>& Buttons() const { return _buttons; }

  engine::ui::Event<int> OnFilterChanged;

 private:
  void BindButtons();
  std::vector<LevelFilterButton*> _buttons;
  engine::Color _normalColor = style::kSecondary;
  engine::Color _selectedColor = style::kPrimary;
  LevelFilterButton* _selectedButton = nullptr;
  int _currentSize = 0;
};

}  // namespace game
