// Access tokens: any text checked against a key ring, and signed tokens that must survive a round
// trip and fail with any byte changed.
#include <exception>

#include "FuzzCommon.h"
#include "server/AccessToken.h"

namespace {

constexpr std::int64_t kNow = 1'800'000'000;

const server::KeyRing& Ring() {
  // An older key replaced at kNow - 600 and the current one.
  static const server::KeyRing ring =
      server::KeyRing::FromKeys({server::SigningKey::Generate(kNow - 7200), server::SigningKey::Generate(kNow - 600)});
  return ring;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  server::EnsureSodium();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  const auto checked = server::CheckAccessToken(text, Ring(), kNow, 3600);
  if (checked.check == server::TokenCheck::Valid) {
    FUZZ_CHECK(!checked.claims.playerId.empty() && checked.claims.playerId.size() <= 128);
    FUZZ_CHECK(!checked.claims.deviceId.empty() && checked.claims.deviceId.size() <= 128);
    FUZZ_CHECK(checked.claims.expiresAt > kNow);
  }

  // "<player>\n<device>\n<rest>": signed now by the newest key, then one byte of it changed.
  const std::size_t first = text.find('\n');
  const std::size_t second = first == std::string_view::npos ? first : text.find('\n', first + 1);
  if (second == std::string_view::npos) return 0;
  const server::TokenClaims claims{.playerId = std::string(text.substr(0, first)),
                                   .deviceId = std::string(text.substr(first + 1, second - first - 1)),
                                   .issuedAt = kNow - 10,
                                   .expiresAt = kNow + 890};
  std::string token;
  try {
    token = server::SignAccessToken(Ring().Newest(), claims);
  } catch (const std::exception&) {
    return 0;  // ids that are not UTF-8 cannot be put in the payload; the server makes its ids itself
  }
  const auto back = server::CheckAccessToken(token, Ring(), kNow, 3600);
  const bool fits = !claims.playerId.empty() && claims.playerId.size() <= 128 && !claims.deviceId.empty() &&
                    claims.deviceId.size() <= 128 && token.size() <= 1024;
  FUZZ_CHECK((back.check == server::TokenCheck::Valid) == fits);
  if (!fits) return 0;
  FUZZ_CHECK(back.claims.playerId == claims.playerId && back.claims.deviceId == claims.deviceId);
  const std::string_view rest = text.substr(second + 1);
  if (rest.size() < 3) return 0;
  std::string changed = token;
  const std::size_t at =
      (static_cast<std::size_t>(static_cast<unsigned char>(rest[0])) << 8 | static_cast<unsigned char>(rest[1])) %
      changed.size();
  changed[at] = static_cast<char>(changed[at] ^ (rest[2] ? rest[2] : 1));
  FUZZ_CHECK(server::CheckAccessToken(changed, Ring(), kNow, 3600).check != server::TokenCheck::Valid);
  return 0;
}
