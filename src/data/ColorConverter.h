#pragma once
// Colours in record files: "#" and eight upper-case hex digits RRGGBBAA, each channel the 0..1 value
// scaled to 0..255 and rounded. A record with a colour field includes this for the colour's JSON form.
#include <optional>
#include <string>
#include <string_view>

#include "engine/Math.h"
#include "records/JsonSchema.h"

namespace game {

class ColorConverter {
 public:
  static std::string ToHex(const engine::Color& color);
  // HTML hex forms "#RGB", "#RGBA", "#RRGGBB" (alpha 1) and "#RRGGBBAA"; nothing for anything else.
  static std::optional<engine::Color> Parse(std::string_view text);
};

template <>
struct JsonValue<engine::Color> {
  static void Write(const engine::Color& c, Json& out, unsigned flags) {
    if (flags & kColorHex) {
      out = ColorConverter::ToHex(c);
    } else {
      out = Json::object();
      out["r"] = json_detail::FloatForJson(c.r);
      out["g"] = json_detail::FloatForJson(c.g);
      out["b"] = json_detail::FloatForJson(c.b);
      out["a"] = json_detail::FloatForJson(c.a);
    }
  }
  static void Read(const Json& in, engine::Color& c, unsigned flags);
};

}  // namespace game
