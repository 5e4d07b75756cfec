/*
 * Turns a label's UTF-8 markup into spans of uniform style, and spans or code points back into
 * plain text or UTF-8. The input is decoded to code points first, so the tag scanner can search
 * and slice by index without cutting a character. ParseRichText then walks the text once with a
 * current style and a stack of the styles that opened tags replaced; text and sprites take the
 * style in force at their place. Buffers kept per thread and the caller's span vector are reused
 * between parses. Malformed input does not fail: bad bytes become U+FFFD and bad tags stay as
 * text.
 */
#include "engine/text/RichText.h"

#include <algorithm>
#include <charconv>
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#include <cstdlib>
#endif
#include <optional>

namespace engine::text {

std::u32string DecodeUtf8(std::string_view s) {
  std::u32string out;
  DecodeUtf8Into(s, out);
  return out;
}

// One byte yields at most one code point, so reserving s.size() covers the whole decode. The lead
// byte tells how many continuation bytes follow, and each of those adds six bits: E2 82 AC goes
// 0x02, 0x82, 0x20AC.
void DecodeUtf8Into(std::string_view s, std::u32string& out) {
  out.clear();
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    int extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      // A continuation byte with no lead (0x80 to 0xBF) or a byte from 0xF8 up cannot start a
      // sequence; it is replaced alone and decoding resumes at the next byte.
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    bool ok = true;
    size_t j = 1;
    for (; ok && j <= static_cast<size_t>(extra); ++j) {
      if (i + j >= s.size()) {
        ok = false;
        break;
      }
      const auto cc = static_cast<unsigned char>(s[i + j]);
      if ((cc & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms and surrogates are as invalid as a broken sequence.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      // In a broken sequence j is the offset of the byte that broke it, and that byte is read
      // again as a possible start: E2 82 41 gives one U+FFFD and then 'A'. A complete but
      // forbidden sequence is skipped whole, so C0 80 gives one U+FFFD.
      i += ok ? static_cast<size_t>(extra) + 1 : std::max<size_t>(1, j);
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  // The least the output can need; non-ASCII text grows it further.
  out.reserve(text.size());
  for (char32_t cp : text) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

namespace {

struct Style {
  bool bold = false;
  float sizeScale = 1;
  float absoluteSize = 0;
  bool hasColor = false;
  RichColor color;
};

enum class TagKind { Bold, Size, Color };

// The whole string must be the number: "12px" or an empty value gives nullopt, and the tag that
// held it is then shown as text.
std::optional<float> ParseNumber(std::u32string_view v) {
  std::string ascii;
  for (char32_t c : v) {
    if (c > 0x7F) return std::nullopt;
    ascii.push_back(static_cast<char>(c));
  }
  if (ascii.empty()) return std::nullopt;
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
  // libc++ 13 (the browser build) has no float from_chars; strtof, held to the same plain syntax.
  const char first = ascii.front();
  // strtof would skip leading spaces and read "+5" or "0x10", which the from_chars branch refuses.
  if (!(first == '-' || first == '.' || (first >= '0' && first <= '9')) ||
      ascii.find_first_of("xX") != std::string::npos)
    return std::nullopt;
  char* end = nullptr;
  const float value = std::strtof(ascii.c_str(), &end);
  if (end != ascii.data() + ascii.size()) return std::nullopt;
  return value;
#else
  float value = 0;
  auto [p, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
  if (ec != std::errc() || p != ascii.data() + ascii.size()) return std::nullopt;
  return value;
#endif
}

int HexDigit(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return -1;
}

std::optional<RichColor> ParseColor(std::u32string_view v) {
  // With the length checked first, both digits of each pair read below exist. Six digits leave
  // alpha at 1: #FF8000 gives 1, 128/255, 0, 1.
  if (v.size() != 7 && v.size() != 9) return std::nullopt;
  if (v[0] != '#') return std::nullopt;
  float ch[4] = {1, 1, 1, 1};
  for (size_t k = 0; k * 2 + 1 < v.size(); ++k) {
    const int hi = HexDigit(v[1 + k * 2]);
    const int lo = HexDigit(v[2 + k * 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    ch[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return RichColor{ch[0], ch[1], ch[2], ch[3]};
}

}  // namespace

std::vector<RichSpan> ParseRichText(std::string_view utf8, bool rich) {
  std::vector<RichSpan> spans;
  ParseRichText(utf8, rich, spans);
  return spans;
}

void ParseRichText(std::string_view utf8, bool rich, std::vector<RichSpan>& spans) {
  // Labels re-parse whenever their text changes (a counter every frame): reuse every buffer.
  thread_local std::u32string s;
  DecodeUtf8Into(utf8, s);
  // Elements below this count belong to the current parse; those past it are leftovers, which the
  // resize before each return removes.
  size_t used = 0;
  // The next span, reusing an element (and its text's storage) left from the last parse.
  auto next = [&]() -> RichSpan& {
    // Growing may move the elements, so a span reference from an earlier call must not be used
    // after this.
    if (used == spans.size()) spans.emplace_back();
    RichSpan& span = spans[used++];
    span.text.clear();
    span.bold = false;
    span.sizeScale = 1.0f;
    span.absoluteSize = 0;
    span.hasColor = false;
    span.color = RichColor{};
    span.sprite = -1;
    return span;
  };
  if (!rich) {
    if (!s.empty()) next().text = s;
    spans.resize(used);
    return;
  }
  Style style;
  thread_local std::vector<std::pair<TagKind, Style>> stack;  // the style to restore when the tag closes
  stack.clear();

  auto append = [&](std::u32string_view text) {
    if (text.empty()) return;
    if (used > 0) {
      RichSpan& last = spans[used - 1];
      // Exact float comparison is enough because styles are copied and restored, not recomputed:
      // text on both sides of an empty b pair ends up in one span.
      if (last.sprite < 0 && last.bold == style.bold && last.sizeScale == style.sizeScale &&
          last.absoluteSize == style.absoluteSize && last.hasColor == style.hasColor && last.color == style.color) {
        last.text.append(text);
        return;
      }
    }
    RichSpan& span = next();
    span.text.assign(text);
    span.bold = style.bold;
    span.sizeScale = style.sizeScale;
    span.absoluteSize = style.absoluteSize;
    span.hasColor = style.hasColor;
    span.color = style.color;
  };

  // Closes the innermost open tag of this kind (and, as browsers do, any opened inside it).
  auto close = [&](TagKind kind) {
    for (size_t k = stack.size(); k-- > 0;) {
      if (stack[k].first == kind) {
        // The saved style predates the tag, so restoring it also undoes whatever was opened
        // inside. If size is opened within b and /b comes first, the size ends there too, and a
        // later /size with no other size open is shown as text.
        style = stack[k].second;
        stack.resize(k);
        return true;
      }
    }
    return false;
  };

  size_t i = 0;
  while (i < s.size()) {
    if (s[i] != '<') {
      const size_t next = s.find(U'<', i);
      const size_t end = next == std::u32string::npos ? s.size() : next;
      append(std::u32string_view(s).substr(i, end - i));
      i = end;
      continue;
    }
    const size_t gt = s.find(U'>', i + 1);
    const size_t lt = s.find(U'<', i + 1);
    // Only the bracket itself is output, not the text up to the next one, so a real tag after a
    // stray '<' is still recognised.
    if (gt == std::u32string::npos || (lt != std::u32string::npos && lt < gt)) {
      append(std::u32string_view(s).substr(i, 1));
      ++i;
      continue;
    }
    const std::u32string_view tag = std::u32string_view(s).substr(i + 1, gt - i - 1);
    bool handled = false;
    if (tag == U"b") {
      stack.emplace_back(TagKind::Bold, style);
      style.bold = true;
      handled = true;
    } else if (tag == U"/b") {
      handled = close(TagKind::Bold);
    } else if (tag == U"/size") {
      handled = close(TagKind::Size);
    } else if (tag == U"/color") {
      handled = close(TagKind::Color);
    } else if (tag.starts_with(U"size=")) {
      std::u32string_view v = tag.substr(5);
      const bool percent = !v.empty() && v.back() == U'%';
      if (percent) v.remove_suffix(1);
      // A value that is not a number above zero pushes nothing and leaves the tag unhandled, so it
      // appears as written.
      if (auto n = ParseNumber(v); n && *n > 0) {
        stack.emplace_back(TagKind::Size, style);
        if (percent) {
          // Percent of the surrounding size: nested percents multiply.
          style.sizeScale *= *n / 100.0f;
        } else {
          // An absolute size drops any percent around it; the closing tag brings both fields back
          // from the stack.
          style.absoluteSize = *n;
          style.sizeScale = 1;
        }
        handled = true;
      }
    } else if (tag.starts_with(U"color=")) {
      if (auto c = ParseColor(tag.substr(6))) {
        stack.emplace_back(TagKind::Color, style);
        style.hasColor = true;
        style.color = *c;
        handled = true;
      }
    } else if (tag.starts_with(U"sprite=")) {
      auto n = ParseNumber(tag.substr(7));
      // The round trip through int accepts whole numbers only: 2 passes, 1.5 stays as text.
      if (n && *n >= 0 && *n == static_cast<float>(static_cast<int>(*n))) {
        RichSpan& span = next();
        // Layout sizes a sprite from these same fields, so they are filled as for text. A sprite
        // has no closing tag and so pushes nothing on the stack.
        span.bold = style.bold;
        span.sizeScale = style.sizeScale;
        span.absoluteSize = style.absoluteSize;
        span.hasColor = style.hasColor;
        span.color = style.color;
        span.sprite = static_cast<int>(*n);
        handled = true;
      }
    }
    if (handled) {
      i = gt + 1;
    } else {
      append(std::u32string_view(s).substr(i, gt - i + 1));
      i = gt + 1;
    }
  }
  // Tags still open here need no closing; their style simply ran to the end of the text.
  spans.resize(used);
}

std::u32string PlainText(std::span<const RichSpan> spans) {
  std::u32string out;
  for (const RichSpan& span : spans) {
    if (span.sprite >= 0) {
      out.push_back(0xFFFC);
    } else {
      out += span.text;
    }
  }
  return out;
}

}  // namespace engine::text
