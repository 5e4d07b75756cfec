#pragma once
// An optional scrambler between record text and file bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace game {

class IDataCrypto {
 public:
  virtual ~IDataCrypto() = default;
  virtual std::vector<std::uint8_t> Encrypt(const std::string& text) const = 0;
  virtual std::string Decrypt(const std::vector<std::uint8_t>& bytes) const = 0;
};

}  // namespace game
