/*
 * Turns three slider positions into one colour and back, and paints the slider tracks to match.
 * The sliders hold the only copy of the current colour: GetColor computes it from them and
 * SetColor moves them. EnsureInit creates the track textures and subscribes to the sliders once,
 * from Awake or from the first SetColor, whichever comes first. After that a player's move and a
 * SetColor call both end in OnColorChanged, which repaints the two dependent tracks and the
 * preview.
 */
#include "popups/ColorPickerUI.h"

#include <cmath>

#include "base/Log.h"
#include "engine/ui/Button.h"
#include "engine/ColorSpace.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/ui/Text.h"
#include "popups/ColorSliderUI.h"
#include "style/Parts.h"
#include "style/Style.h"

namespace game {

namespace {

constexpr float kSliderHeight = 64;
constexpr float kLabelWidth = 90;

// Slider steps from a 0..1 channel: rounded down, except that float noise just under a step (a
// colour that came from these very steps) counts as the step.
int Steps(float channel, int steps) { return static_cast<int>(std::floor(channel * steps + 1e-3)); }

// Writes pixel i as four RGBA bytes, so pixel 2 fills bytes 8 to 11. Channels must lie within
// 0..1, as nothing clamps them before the cast; 0.5 becomes 128. The caller runs Apply once after
// its last pixel.
void Write(engine::Texture& texture, int i, const engine::Color& c) {
  std::uint8_t* p = &texture.MutableRgba()[static_cast<std::size_t>(i) * 4];
  p[0] = static_cast<std::uint8_t>(std::lround(c.r * 255));
  p[1] = static_cast<std::uint8_t>(std::lround(c.g * 255));
  p[2] = static_cast<std::uint8_t>(std::lround(c.b * 255));
  p[3] = 255;
}

// Places a label at the left edge and a slider at the right edge, both centred on y, which is
// measured from the picker's top and so is negative. At width 780 the slider is 780 - 90 - 20 =
// 670 wide and spans 100 to 770, leaving 10 units after the label.
ColorSliderUI* SliderRow(engine::Node* picker, const char* slider, const char* label, const char* text, int maxValue,
                         float width, float y) {
  auto* t = style::MakeText(picker, label, text, 44);
  t->bold = true;
  auto& lr = t->Node()->Rect();
  lr.anchorMin = lr.anchorMax = {0, 1};
  lr.pivot = {0, 0.5f};
  lr.anchoredPosition = {0, y};
  lr.sizeDelta = {kLabelWidth, kSliderHeight};
  auto* s = ColorSliderUI::Build(picker, slider, maxValue, {width - kLabelWidth - 20, kSliderHeight});
  auto& sr = s->Node()->Rect();
  sr.anchorMin = sr.anchorMax = {1, 1};
  sr.pivot = {1, 0.5f};
  sr.anchoredPosition = {-10, y};
  return s;
}

}  // namespace

ColorPickerUI* ColorPickerUI::Build(engine::Node* parent, engine::Vec2 size) {
  auto* node = engine::Node::Create("color_picker", parent);
  node->Rect().sizeDelta = size;
  auto* preview = engine::Node::Create("img_preview", node);
  preview->Rect().anchorMin = {0, 1};
  preview->Rect().anchorMax = {1, 1};
  preview->Rect().pivot = {0.5f, 1};
  preview->Rect().sizeDelta = {0, 150};
  Parts p;
  auto* img = p.preview = preview->AddComponent<engine::Image>(style::RoundedSprite(), engine::Color::White());
  img->type = engine::Image::Type::Sliced;
  img->raycastTarget = false;
  // Centre of the first row: 150 of preview, a gap of 40 and half a slider give -222. With a step
  // of 108 the other rows sit at -330 and -438.
  const float top = -150 - 40 - kSliderHeight / 2;
  const float step = kSliderHeight + 44;
  p.hue = SliderRow(node, "slider_hue", "txt_hue", "H", kHueSteps, size.x, top);
  p.saturation = SliderRow(node, "slider_saturation", "txt_saturation", "S", kPercentSteps, size.x, top - step);
  p.value = SliderRow(node, "slider_value", "txt_value", "V", kPercentSteps, size.x, top - 2 * step);
  return node->AddComponent<ColorPickerUI>(p);
}

void ColorPickerUI::Awake() { EnsureInit(); }
void ColorPickerUI::OnCloned(const engine::CloneMap& map) { style::RemapParts(_parts, map); }

void ColorPickerUI::EnsureInit() {
  // The copy constructor does not carry this flag over, so a copied picker runs the setup again
  // for its own sliders.
  if (_initialised) return;
  // Set before the slider check, so a picker with a missing slider logs the error once and does
  // not retry.
  _initialised = true;
  ColorSliderUI* h = SliderH();
  ColorSliderUI* s = SliderS();
  ColorSliderUI* v = SliderV();
  if (!h || !s || !v) {
    base::Log::Error("[Popup] ColorPickerUI: missing slider under {0}", Node()->Name());
    return;
  }
  // The hue track never changes; the other two are refilled in place on every change.
  _hueTrack = std::make_shared<engine::Texture>(kHueSteps, 1, "picker_hue");
  for (int i = 0; i < kHueSteps; ++i) Write(*_hueTrack, i, engine::HsvToRgb(i / 360.0f, 1, 1));
  _hueTrack->Apply();
  _saturationTrack = std::make_shared<engine::Texture>(kPercentSteps, 1, "picker_saturation");
  _valueTrack = std::make_shared<engine::Texture>(kPercentSteps, 1, "picker_value");
  // The sliders share these textures, so later repaints reach them without another SetTexture
  // call.
  h->SetTexture(_hueTrack);
  s->SetTexture(_saturationTrack);
  v->SetTexture(_valueTrack);
  for (ColorSliderUI* slider : {h, s, v}) slider->OnChanged.AddListener([this] { OnColorChanged(); });
  // Gives the two dependent tracks and the preview their first colours from the sliders' starting
  // values.
  OnColorChanged();
}

engine::Color ColorPickerUI::GetColor() const {
  const ColorSliderUI* h = SliderH();
  const ColorSliderUI* s = SliderS();
  const ColorSliderUI* v = SliderV();
  if (!h || !s || !v) return engine::Color::White();
  return engine::HsvToRgb(h->Value() / 360.0f, s->Value() / 100.0f, v->Value() / 100.0f, 1);
}

void ColorPickerUI::SetColor(const engine::Color& color) {
  // The textures must exist before OnColorChanged below, which returns early without them.
  EnsureInit();
  ColorSliderUI* h = SliderH();
  ColorSliderUI* s = SliderS();
  ColorSliderUI* v = SliderV();
  if (!h || !s || !v) return;
  const engine::Hsv hsv = engine::RgbToHsv(color);
  // A hue of 0.5 becomes step 180, and a saturation of 0.299 becomes step 29.
  h->SetValue(Steps(hsv.h, kHueSteps));
  s->SetValue(Steps(hsv.s, kPercentSteps));
  v->SetValue(Steps(hsv.v, kPercentSteps));
  // SetValue raises no event, so the repaint is called by hand, once after all three sliders have
  // moved.
  OnColorChanged();
}

void ColorPickerUI::OnColorChanged() {
  const ColorSliderUI* h = SliderH();
  const ColorSliderUI* s = SliderS();
  const ColorSliderUI* v = SliderV();
  if (!h || !s || !v || !_saturationTrack || !_valueTrack) return;
  const float hue = h->Value() / 360.0f, sat = s->Value() / 100.0f, val = v->Value() / 100.0f;
  // Each track varies its own channel and keeps the other two at their current values. With hue
  // 120, saturation 40 and value 80, pixel 25 of the saturation track shows (120, 25, 80) and
  // pixel 25 of the value track shows (120, 40, 25).
  for (int i = 0; i < kPercentSteps; ++i) {
    Write(*_saturationTrack, i, engine::HsvToRgb(hue, i / 100.0f, val));
    Write(*_valueTrack, i, engine::HsvToRgb(hue, sat, i / 100.0f));
  }
  _saturationTrack->Apply();
  _valueTrack->Apply();
  if (engine::Image* preview = _parts.preview) preview->color = GetColor();
}

}  // namespace game
