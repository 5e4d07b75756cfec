#include "popups/ColorSliderUI.h"

#include <cmath>

#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/ui/Slider.h"
#include "style/Style.h"

namespace game {

ColorSliderUI* ColorSliderUI::Build(engine::Node* parent, const std::string& name, int maxValue, engine::Vec2 size) {
  auto* node = engine::Node::Create(name, parent);
  node->Rect().sizeDelta = size;
  node->AddComponent<engine::Image>();  // the track; its sprite comes from the picker
  auto* slider = node->AddComponent<engine::ui::Slider>();
  slider->transition = engine::ui::Selectable::Transition::None;  // the track shows colours, not states
  slider->wholeNumbers = true;
  slider->SetMaxValue(static_cast<float>(maxValue));

  // The handle: an ink ring around a white core, standing out on any colour of the track.
  auto* handle = engine::Node::Create("handle", node);
  handle->Rect().anchorMin = {0, 0};
  handle->Rect().anchorMax = {0, 1};
  handle->Rect().sizeDelta = {40, 28};
  auto* ring = handle->AddComponent<engine::Image>(style::RoundedSprite(), style::kInk);
  ring->type = engine::Image::Type::Sliced;
  ring->pixelsPerUnitMultiplier = 44.0f / 18;
  ring->raycastTarget = false;
  auto* core = engine::Node::Create("core", handle);
  core->Rect().Stretch();
  core->Rect().SetOffsetMin({8, 8});
  core->Rect().SetOffsetMax({-8, -8});
  auto* white = core->AddComponent<engine::Image>(style::RoundedSprite(), engine::Color::White());
  white->type = engine::Image::Type::Sliced;
  white->pixelsPerUnitMultiplier = 44.0f / 12;
  white->raycastTarget = false;
  slider->handleRect = handle;
  return node->AddComponent<ColorSliderUI>();
}

// The slider is this component's own: a copied slider still carries the original's listener, which
// goes. Values set from code before the first activation need no listener (they raise nothing).
void ColorSliderUI::Awake() {
  if (auto* slider = GetSlider()) {
    slider->onValueChanged.RemoveAllListeners();
    slider->onValueChanged.AddListener([this](float) { OnValueChanged(); });
  }
}

engine::ui::Slider* ColorSliderUI::GetSlider() const { return GetComponent<engine::ui::Slider>(); }
engine::Image* ColorSliderUI::Track() const { return GetComponent<engine::Image>(); }

int ColorSliderUI::Value() const {
  auto* slider = GetSlider();
  return slider ? static_cast<int>(std::trunc(slider->Value())) : 0;
}

void ColorSliderUI::SetValue(int value) {
  if (auto* slider = GetSlider()) slider->SetValueWithoutNotify(static_cast<float>(value));
}

void ColorSliderUI::SetTexture(std::shared_ptr<engine::Texture> texture) {
  auto* track = Track();
  if (!track) return;
  if (track->sprite && track->sprite->GetTexture() == texture) return;
  track->sprite = texture ? engine::Sprite::Create(std::move(texture)) : nullptr;
}

void ColorSliderUI::OnValueChanged() { OnChanged.Invoke(); }

}  // namespace game
