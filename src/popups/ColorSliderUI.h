#pragma once
// One integer channel of the colour picker: a slider over a generated colour track. Put on the node
// that holds the engine::ui::Slider and the track image.
#include <memory>

#include "engine/Component.h"
#include "engine/Texture.h"
#include "engine/ui/Event.h"

namespace engine {
class Image;
class Node;
namespace ui {
class Slider;
}
}  // namespace engine

namespace game {

class ColorSliderUI : public engine::Component {
 public:
  // Raised when the player moves the slider (not when Value is set from code).
  engine::ui::Event<> OnChanged;

  ColorSliderUI() = default;
  ColorSliderUI(const ColorSliderUI& o) : engine::Component(o) {}

  // A slider named `name` from 0 to maxValue in whole steps, its track image (no sprite yet) and a
  // handle, `size` wide and tall in layout units.
  static ColorSliderUI* Build(engine::Node* parent, const std::string& name, int maxValue, engine::Vec2 size);

  // The slider value truncated to an integer.
  int Value() const;
  // Moves the slider without raising OnChanged.
  void SetValue(int value);
  void SetTexture(std::shared_ptr<engine::Texture> texture);
  void OnValueChanged();

  engine::ui::Slider* GetSlider() const;

 protected:
  void Awake() override;

 private:
  engine::Image* Track() const;
};

}  // namespace game
