#pragma once
// Keys and access tokens for the server's tests: a key made on the spot and tokens it signs for any
// player, device and time.
#include <cstdint>
#include <string>

#include "server/AccessToken.h"
#include "server/SigningKeys.h"

namespace server::testing {

inline std::string TokenFor(const SigningKey& key, const std::string& player, std::int64_t issued,
                            std::int64_t lifetime = 600, const std::string& device = "td-test") {
  return SignAccessToken(key,
                         {.playerId = player, .deviceId = device, .issuedAt = issued, .expiresAt = issued + lifetime});
}

}  // namespace server::testing
