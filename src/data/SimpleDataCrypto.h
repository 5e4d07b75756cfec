#pragma once
// A light scrambler: every UTF-16 code unit of the text XORed with the key's unit at the same index
// modulo the key length, stored as UTF-8. Keeps casual eyes off a file; it is not encryption. Only
// reversible when no scrambled unit becomes a lone surrogate (7-bit keys and texts are safe).
#include "data/IDataCrypto.h"

namespace game {

class SimpleDataCrypto final : public IDataCrypto {
 public:
  // Throws std::invalid_argument for an empty key.
  explicit SimpleDataCrypto(const std::string& key);

  std::vector<std::uint8_t> Encrypt(const std::string& text) const override;
  std::string Decrypt(const std::vector<std::uint8_t>& bytes) const override;

 private:
  std::u16string Transform(std::u16string text) const;
  std::u16string _key;
};

// UTF-8 <-> UTF-16 with U+FFFD for anything malformed (lone surrogates, bad bytes).
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace game
