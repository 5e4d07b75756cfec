/*
 * Turns text into scrambled bytes and back by XORing UTF-16 units with a repeating key. Both
 * directions take the same path: UTF-8 is decoded to UTF-16, Transform runs over the units, and
 * the result is encoded as UTF-8 again. The converters never reject input; they put U+FFFD where
 * it is malformed, so such places do not survive a round trip.
 */
#include "data/SimpleDataCrypto.h"

#include <stdexcept>

namespace game {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    // Splits the 20 bits left after the subtraction into two halves. U+1F600 leaves 0xF600, whose
    // upper bits 0x3D give 0xD83D and lower bits 0x200 give 0xDE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      ++i;
      continue;
    }
    size_t extra = 0;
    char32_t c = 0;
    if ((b >> 5) == 6) {
      extra = 1;
      c = b & 0x1F;
    } else if ((b >> 4) == 14) {
      extra = 2;
      c = b & 0x0F;
    } else if ((b >> 3) == 30) {
      extra = 3;
      c = b & 0x07;
    }
    // extra is still 0 for a stray continuation byte or an impossible lead byte. The bounds test
    // keeps s[i + k] inside the text when a sequence is cut off at the end.
    bool ok = extra > 0 && i + extra < s.size();
    for (size_t k = 1; ok && k <= extra; ++k) {
      auto next = static_cast<unsigned char>(s[i + k]);
      ok = (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    // Indexed by extra: the smallest value that needs that many bytes. It rejects overlong forms,
    // such as C0 80, which decodes to 0 but needs at least 0x80.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (!ok || c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      AppendUtf16(out, kReplacement);
      // Only one byte is skipped, so a valid character after a broken sequence survives: E2 82 41
      // becomes two U+FFFD and then "A".
      ++i;
      continue;
    }
    AppendUtf16(out, c);
    i += extra + 1;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    AppendUtf8(out, c);
  }
  return out;
}

SimpleDataCrypto::SimpleDataCrypto(const std::string& key) : _key(Utf8ToUtf16(key)) {
  // Transform takes the index modulo the key length, so an empty key would divide by zero.
  if (_key.empty()) throw std::invalid_argument("The key of SimpleDataCrypto can not be empty");
}

std::u16string SimpleDataCrypto::Transform(std::u16string text) const {
  // XOR undoes itself, which is why Encrypt and Decrypt share this: 0x41 with key unit 0x6B gives
  // 0x2A, and 0x2A with 0x6B gives 0x41.
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(text[i] ^ _key[i % _key.size()]);
  return text;
}

std::vector<std::uint8_t> SimpleDataCrypto::Encrypt(const std::string& text) const {
  std::string utf8 = Utf16ToUtf8(Transform(Utf8ToUtf16(text)));
  return {utf8.begin(), utf8.end()};
}

std::string SimpleDataCrypto::Decrypt(const std::vector<std::uint8_t>& bytes) const {
  std::string utf8(bytes.begin(), bytes.end());
  return Utf16ToUtf8(Transform(Utf8ToUtf16(utf8)));
}

}  // namespace game
