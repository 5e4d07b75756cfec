/*
 * Converts colours to hex text and back, and reads a colour's JSON form. Read chooses by the
 * kColorHex flag between text, which goes through Parse, and an object of channels. Absent
 * channels and unparsable text leave the caller's colour as it was, so it must already hold the
 * default.
 */
#include "data/ColorConverter.h"

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "records/JsonSchema.h"

namespace game {
namespace {

// Clamping before scaling keeps the result within two hex digits: 7.0 gives 255. 0.5 scales to
// 127.5, which rounds to 128, written "80".
int Channel(float v) {
  if (!(v > 0.0f)) return 0;  // also NaN
  return static_cast<int>(std::lround(std::min(v, 1.0f) * 255.0f));
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string ColorConverter::ToHex(const engine::Color& color) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "#";
  for (float v : {color.r, color.g, color.b, color.a}) {
    int c = Channel(v);
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::optional<engine::Color> ColorConverter::Parse(std::string_view text) {
  if (text.empty() || text[0] != '#') return std::nullopt;
  std::string_view hex = text.substr(1);
  // Checking every digit first lets the lambdas below use HexDigit without meeting its -1.
  for (char c : hex) {
    if (HexDigit(c) < 0) return std::nullopt;
  }
  auto two = [&](size_t i) { return (HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1])) / 255.0f; };
  // Times 17 doubles the digit: "8" becomes 136, the same as "88".
  auto one = [&](size_t i) { return HexDigit(hex[i]) * 17 / 255.0f; };
  switch (hex.size()) {
    case 3: return engine::Color(one(0), one(1), one(2), 1.0f);
    case 4: return engine::Color(one(0), one(1), one(2), one(3));
    case 6: return engine::Color(two(0), two(2), two(4), 1.0f);
    case 8: return engine::Color(two(0), two(2), two(4), two(6));
    default: return std::nullopt;
  }
}

void JsonValue<engine::Color>::Read(const Json& in, engine::Color& c, unsigned flags) {
  if (!(flags & kColorHex)) {
    if (!in.is_object()) json_detail::WrongType("an object", in);
    // Walks the members present, so unknown names are skipped; if two names differ only in case,
    // the later one wins.
    for (auto it = in.begin(); it != in.end(); ++it) {
      float* channel = nullptr;
      if (json_detail::EqualsIgnoreCase(it.key(), "r"))
        channel = &c.r;
      else if (json_detail::EqualsIgnoreCase(it.key(), "g"))
        channel = &c.g;
      else if (json_detail::EqualsIgnoreCase(it.key(), "b"))
        channel = &c.b;
      else if (json_detail::EqualsIgnoreCase(it.key(), "a"))
        channel = &c.a;
      if (channel) JsonValue<float>::Read(it.value(), *channel, kJsonNone);
    }
    return;
  }
  if (in.is_null()) throw JsonReadError("a colour can not be null");
  // A value that is not a string still goes through Parse as its description, which the warning
  // can then show.
  std::string text = in.is_string() ? in.get<std::string>() : json_detail::Describe(in);
  if (auto parsed = ColorConverter::Parse(text)) {
    c = *parsed;
  } else {
    // One odd colour is no reason to throw the player's settings away: keep the default.
    base::Log::Warning("[DataSystem] Unreadable colour {0}, keeping {1}", text, ColorConverter::ToHex(c));
  }
}

}  // namespace game
