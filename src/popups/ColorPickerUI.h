#pragma once
// Hue, saturation and value on three integer sliders (0-360, 0-100, 0-100) with colour tracks that
// show where each slider leads from the current colour, and a preview of the colour.
//
//   picker->SetColor(settings.highlightColor);   // alpha dropped; steps rounded down
//   settings.highlightColor = picker->GetColor(); // always alpha 1
#include <memory>
#include <tuple>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Texture.h"

namespace engine {
class Image;
class Node;
}  // namespace engine

namespace game {

class ColorSliderUI;

class ColorPickerUI : public engine::Component {
 public:
  static constexpr int kHueSteps = 360;
  static constexpr int kPercentSteps = 100;

  struct Parts {
    engine::Image* preview = nullptr;
    ColorSliderUI* hue = nullptr;
    ColorSliderUI* saturation = nullptr;
    ColorSliderUI* value = nullptr;
    auto Tie() { return std::tie(preview, hue, saturation, value); }
  };

  explicit ColorPickerUI(const Parts& parts) : _parts(parts) {}
  // A copy builds its own tracks.
  ColorPickerUI(const ColorPickerUI& o) : engine::Component(o), _parts(o._parts) {}

  // "img_preview" above "slider_hue", "slider_saturation", "slider_value" (with "txt_*" labels), in
  // a node named "color_picker" of the given size.
  static ColorPickerUI* Build(engine::Node* parent, engine::Vec2 size);

  engine::Color GetColor() const;
  void SetColor(const engine::Color& color);
  // Rebuilds the saturation and value tracks and recolours the preview.
  void OnColorChanged();

  ColorSliderUI* SliderH() const { return _parts.hue; }
  ColorSliderUI* SliderS() const { return _parts.saturation; }
  ColorSliderUI* SliderV() const { return _parts.value; }
  const std::shared_ptr<engine::Texture>& SaturationTrack() const { return _saturationTrack; }
  const std::shared_ptr<engine::Texture>& ValueTrack() const { return _valueTrack; }

 protected:
  void Awake() override;
  void OnCloned(const engine::CloneMap& map) override;

 private:
  // The picker may be set before its node was first activated, so it builds itself on first use.
  void EnsureInit();

  Parts _parts;
  bool _initialised = false;
  std::shared_ptr<engine::Texture> _hueTrack;
  std::shared_ptr<engine::Texture> _saturationTrack;
  std::shared_ptr<engine::Texture> _valueTrack;
};

}  // namespace game
