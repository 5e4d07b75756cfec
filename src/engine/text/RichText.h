#pragma once
// Rich-text markup of our labels: <b>…</b>, <size=N%>…</size> (or <size=N> in layout units),
// <color=#RRGGBB[AA]>…</color> and <sprite=N>. Anything that is not a well-formed tag is shown as
// written, so a typo in a designer's string stays visible instead of eating text.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::text {

struct RichColor {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const RichColor&, const RichColor&) = default;
};

struct RichSpan {
  std::u32string text;  // empty for a sprite span
  bool bold = false;
  float sizeScale = 1.0f;  // multiplier of the label's font size (percent sizes)
  float absoluteSize = 0;  // > 0: the size in layout units (overrides sizeScale)
  bool hasColor = false;   // false: the label's own colour
  RichColor color;
  int sprite = -1;  // >= 0: an inline sprite from the label's sprite list
};

// Decodes UTF-8; invalid sequences become U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);
// The same into a buffer whose storage is reused.
void DecodeUtf8Into(std::string_view utf8, std::u32string& out);
std::string EncodeUtf8(std::u32string_view text);

// Splits markup into spans of uniform style. Adjacent text of the same style shares one span.
// With rich == false the whole string is one plain span.
std::vector<RichSpan> ParseRichText(std::string_view utf8, bool rich = true);
// The same into `out`, reusing its elements: re-parsing a label allocates nothing once it has seen
// text of that length.
void ParseRichText(std::string_view utf8, bool rich, std::vector<RichSpan>& out);

// The visible characters without markup (sprites become U+FFFC).
std::u32string PlainText(std::span<const RichSpan> spans);

}  // namespace engine::text
