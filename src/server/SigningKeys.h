#pragma once
// The server's token signing keys: Ed25519 key pairs kept one per file in <data>/keys (folder 0700,
// files 0600, made by `tessel-server keygen`), each with an id and its creation time. The newest key
// signs; the older ones still verify the tokens they signed before it came, so a key is replaced
// without signing anyone out. Key material is never logged and never leaves this machine.
//
//   std::string id = server::KeyRing::CreateKey(dataDir, server::UnixNow());
//   server::KeyRing ring = server::KeyRing::Load(dataDir);   // ring.Newest() signs
#include <array>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace server {

struct SigningKey {
  std::string id;  // 16 hex digits, from the public key
  std::int64_t createdAt = 0;
  std::array<unsigned char, 32> publicKey{};
  std::array<unsigned char, 64> secretKey{};

  static SigningKey Generate(std::int64_t createdAt);
};

class KeyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class KeyRing {
 public:
  static constexpr const char* kFolder = "keys";

  // A new key file in dataDir/keys; its id. Throws KeyError when the file cannot be made.
  static std::string CreateKey(const std::filesystem::path& dataDir, std::int64_t now);
  // Every key of dataDir/keys. Throws KeyError when there is none, or a key file is unreadable or
  // open to other users (its key could be anyone's).
  static KeyRing Load(const std::filesystem::path& dataDir);
  static KeyRing FromKeys(std::vector<SigningKey> keys);

  const SigningKey& Newest() const { return _keys.back(); }
  const SigningKey* Find(std::string_view id) const;
  // When the key stopped signing: the creation of the next newer key; none for the newest.
  std::int64_t ReplacedAt(const SigningKey& key) const;
  std::size_t Size() const { return _keys.size(); }

 private:
  std::vector<SigningKey> _keys;  // oldest first
};

// base64url without padding, and back (none for anything else).
std::string Base64Url(const unsigned char* bytes, std::size_t size);
bool FromBase64Url(std::string_view text, std::string& out);
std::string ToHex(const unsigned char* bytes, std::size_t size);
// Starts libsodium once; throws when the system has no randomness.
void EnsureSodium();

}  // namespace server
