#pragma once
// Access tokens: the server's proof that the bearer signed in as a player from one of their devices.
// Only tessel-server makes and reads them; to the game they are opaque text. A token is
// "t2.<key id>.<payload>.<signature>": the payload is base64url (no padding) of the JSON object
// {"sub": player id, "dev": device id, "iat": issued, "exp": expires} (Unix seconds) and the signature
// is Ed25519 over everything before its dot, base64url. The key id names the signing key of the ring.
//
//   auto ring = server::KeyRing::Load(dataDir);   // SigningKeys.h
//   std::string token = server::SignAccessToken(ring.Newest(), {.playerId = "p-1", .deviceId = "d-1",
//                                                                .issuedAt = now, .expiresAt = now + 900});
//   auto check = server::CheckAccessToken(token, ring, now, 3600);   // check.claims.playerId
#include <cstdint>
#include <string>
#include <string_view>

#include "server/SigningKeys.h"

namespace server {

struct TokenClaims {
  std::string playerId;
  std::string deviceId;
  std::int64_t issuedAt = 0;
  std::int64_t expiresAt = 0;
};

// Revoked: a device signed out or deleted since; Unavailable: the storage could not say.
enum class TokenCheck { Valid, Malformed, BadSignature, Expired, Revoked, Unavailable };
const char* TokenCheckName(TokenCheck check);

struct VerifiedToken {
  TokenCheck check = TokenCheck::Malformed;
  TokenClaims claims;  // set only when valid
};

std::string SignAccessToken(const SigningKey& key, const TokenClaims& claims);

// The signature (by a key of the ring) first, so nothing of a forged payload is trusted, then the
// times: a token lives at most maxLifetime, and a key that was replaced signs nothing issued after
// its replacement came.
VerifiedToken CheckAccessToken(std::string_view token, const KeyRing& keys, std::int64_t now, std::int64_t maxLifetime);

// Seconds since 1970 on the system clock.
std::int64_t UnixNow();

}  // namespace server
