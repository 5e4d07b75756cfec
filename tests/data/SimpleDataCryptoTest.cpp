/*
 * Checks that text survives encryption and decryption with one key, that the Unicode conversions
 * replace what they can't represent, and how ByteBuffer grows and clears.
 */
#include "data/SimpleDataCrypto.h"

#include <gtest/gtest.h>

#include "data/ByteBuffer.h"

namespace game {
namespace {

TEST(SimpleDataCryptoTest, SevenBitTextRoundTripsAndIsScrambled) {
  for (const char* key : {"k", "secret-key", "\x7F\x01"}) {
    SimpleDataCrypto crypto(key);
    for (const char* text : {"", "a", R"({"$type":"Game.UserInventoryData, Tessel","hint":5})"}) {
      auto bytes = crypto.Encrypt(text);
      EXPECT_EQ(crypto.Decrypt(bytes), text) << key << " " << text;
      // Empty text has no bytes that could differ.
      if (std::string(text).size() > 1) {
        EXPECT_NE(std::string(bytes.begin(), bytes.end()), text);
      }
    }
  }
  // XOR per code unit: "A" ^ "k" = 0x2A.
  EXPECT_EQ(SimpleDataCrypto("k").Encrypt("A"), std::vector<std::uint8_t>{0x2A});
}

TEST(SimpleDataCryptoTest, WideCharactersRoundTripWithASevenBitKey) {
  SimpleDataCrypto crypto("key");
  const std::string text = "Käse 日本 \xF0\x9F\xA7\xA9";  // BMP and a surrogate pair
  EXPECT_EQ(crypto.Decrypt(crypto.Encrypt(text)), text);
}

TEST(SimpleDataCryptoTest, EmptyKeyIsRefused) { EXPECT_THROW(SimpleDataCrypto(""), std::invalid_argument); }

TEST(SimpleDataCryptoTest, Utf8ConversionReplacesMalformedInput) {
  // 0xFF can't start a sequence and 0xC3 lacks its second byte, so each becomes U+FFFD. The
  // literal is split because "\xFFa" would read the a as a hex digit.
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16("\xFF"
                                    "a"
                                    "\xC3")),
            "\xEF\xBF\xBD"
            "a"
            "\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  // U+1F9E9 minus 0x10000 is 0xF9E9: its top ten bits give 0xD83E, its low ten 0xDDE9.
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\xA7\xA9"), (std::u16string{char16_t(0xD83E), char16_t(0xDDE9)}));
}

TEST(ByteBufferTest, GrowsByDoublingAndClearsBytesOnly) {
  ByteBuffer buffer(4);
  buffer.ResizeIfNeeded(3);
  EXPECT_EQ(buffer.bytes.size(), 4u);
  buffer.ResizeIfNeeded(9);
  // 4 doubles to 8, then 16, the first size that holds 9.
  EXPECT_EQ(buffer.bytes.size(), 16u);
  buffer.bytes[0] = 7;
  buffer.count = 5;
  buffer.Clear();
  EXPECT_EQ(buffer.bytes[0], 0);
  EXPECT_EQ(buffer.count, 5u);
  ByteBuffer empty;
  // Doubling zero would never grow, so an empty buffer takes the requested size.
  empty.ResizeIfNeeded(5);
  EXPECT_EQ(empty.bytes.size(), 5u);
}

}  // namespace
}  // namespace game
