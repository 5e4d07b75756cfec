/*
 * Converts colours between RGB and HSV through the same six hue sectors, so the two functions undo
 * each other within range. For example, RGB (0, 0.5, 1) has blue as its maximum, giving sector 4 +
 * (0 - 0.5) / 1 = 3.5 and hue 0.583; going back, sector 3 with fraction 0.5 gives (0, 0.5, 1)
 * again.
 */
#include "engine/ColorSpace.h"

#include <algorithm>
#include <cmath>

namespace engine {

Hsv RgbToHsv(const Color& color) {
  // Doubles inside, so a colour made from slider steps converts back onto the same steps.
  const double r = std::clamp<double>(color.r, 0, 1);
  const double g = std::clamp<double>(color.g, 0, 1);
  const double b = std::clamp<double>(color.b, 0, 1);
  const double max = std::max({r, g, b});
  const double min = std::min({r, g, b});
  const double delta = max - min;
  Hsv out;
  out.v = static_cast<float>(max);
  // Black leaves here, before the division by max.
  if (max <= 0) return out;
  out.s = static_cast<float>(delta / max);
  if (delta <= 0) return out;
  double sector;
  if (max == r) {
    // Negative on the magenta side of red: (1, 0, 0.5) gives -0.5, wrapped to 5.5.
    sector = (g - b) / delta;
    if (sector < 0) sector += 6;
  } else if (max == g) {
    sector = 2 + (b - r) / delta;
  } else {
    sector = 4 + (r - g) / delta;
  }
  out.h = static_cast<float>(sector / 6);
  // Narrowing to float can round a hue just below 1 up to 1.
  if (out.h >= 1) out.h = 0;
  return out;
}

Color HsvToRgb(float h, float s, float v, float alpha) {
  double hue = static_cast<double>(h) - std::floor(static_cast<double>(h));
  const double sat = std::clamp<double>(s, 0, 1);
  const double val = std::clamp<double>(v, 0, 1);
  const double scaled = hue * 6;
  // The modulo matters for a tiny negative hue, where h - floor(h) rounds to exactly 1 and scaled
  // becomes 6.
  const int sector = static_cast<int>(scaled) % 6;
  const double f = scaled - std::floor(scaled);
  const double p = val * (1 - sat);
  const double q = val * (1 - sat * f);
  const double t = val * (1 - sat * (1 - f));
  double r, g, b;
  switch (sector) {
    case 0: r = val, g = t, b = p; break;
    case 1: r = q, g = val, b = p; break;
    case 2: r = p, g = val, b = t; break;
    case 3: r = p, g = q, b = val; break;
    case 4: r = t, g = p, b = val; break;
    default: r = val, g = p, b = q; break;
  }
  return {static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), alpha};
}

}  // namespace engine
