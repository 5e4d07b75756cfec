#pragma once
// Identity tokens: proof from the games sign-in that the bearer signed in as a given player. A token is
// "v1.<payload>.<signature>", both parts base64url without padding; the payload is the JSON object
// {"sub": player id, "iat": issued, "exp": expires} (Unix seconds) and the signature is Ed25519 over
// "v1.<payload>". The sign-in side holds the 32-byte seed of the key pair, a verifier only the public key.
//
//   auto keys = platform::IdentityKeys::FromSeedHex(seedHex);            // sign-in side
//   std::string token = platform::IssueIdentityToken(*keys, "player-7", now, 3600);
//   auto check = platform::VerifyIdentityToken(token, keys->publicKey, now);   // check.playerId
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

using IdentityPublicKey = std::array<unsigned char, 32>;

struct IdentityKeys {
  std::array<unsigned char, 32> seed{};
  IdentityPublicKey publicKey{};
  std::array<unsigned char, 64> secretKey{};

  // None for anything but 64 hex digits.
  static std::optional<IdentityKeys> FromSeedHex(std::string_view hex);
  static IdentityKeys Generate();
  std::string SeedHex() const;
};

std::string ToHex(const unsigned char* bytes, std::size_t size);
// None for anything but 64 hex digits (surrounding white space ignored, as key files end in a newline).
std::optional<IdentityPublicKey> PublicKeyFromHex(std::string_view hex);
std::string PublicKeyHex(const IdentityPublicKey& key);

std::string IssueIdentityToken(const IdentityKeys& keys, std::string_view playerId, std::int64_t now,
                               std::int64_t lifetimeSeconds);

enum class TokenCheck { Valid, Malformed, BadSignature, Expired };
const char* TokenCheckName(TokenCheck check);

struct VerifiedToken {
  TokenCheck check = TokenCheck::Malformed;
  std::string playerId;  // set only when valid
  std::int64_t expiresAt = 0;
};

// Checks the signature first, so nothing of a forged payload is trusted, then the expiry.
VerifiedToken VerifyIdentityToken(std::string_view token, const IdentityPublicKey& key, std::int64_t now);

// Seconds since 1970 on the system clock.
std::int64_t UnixNow();

}  // namespace platform
