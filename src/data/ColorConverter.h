#pragma once
// Colours in record files: "#" and eight upper-case hex digits RRGGBBAA, each channel the 0..1 value
// scaled to 0..255 and rounded.
#include <optional>
#include <string>
#include <string_view>

#include "engine/Math.h"

namespace game {

class ColorConverter {
 public:
  static std::string ToHex(const engine::Color& color);
  // HTML hex forms "#RGB", "#RGBA", "#RRGGBB" (alpha 1) and "#RRGGBBAA"; nothing for anything else.
  static std::optional<engine::Color> Parse(std::string_view text);
};

}  // namespace game
