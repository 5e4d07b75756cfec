#pragma once
// RGB <-> HSV for colour pickers and generated colour tracks. Hue, saturation and value are each in
// 0..1 (hue 1 is the same red as hue 0); colours use the engine's 0..1 channels.
//
//   engine::Hsv hsv = engine::RgbToHsv(color);               // alpha ignored
//   engine::Color c = engine::HsvToRgb(hsv.h, hsv.s, hsv.v);  // alpha 1
#include "engine/Math.h"

namespace engine {

struct Hsv {
  float h = 0, s = 0, v = 0;
};

// Channels outside 0..1 are clamped first. Greys have hue 0 and black also saturation 0.
Hsv RgbToHsv(const Color& color);
// Hue wraps around (1.25 is 0.25); saturation and value are clamped to 0..1.
Color HsvToRgb(float h, float s, float v, float alpha = 1);

}  // namespace engine
