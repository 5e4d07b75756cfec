/*
 * Checks that an identity token ties a player id and an expiry time to a signature, and that
 * changing any tested part makes it worthless. Tokens are issued with a fixed key pair, altered as
 * text, then verified against the public key alone. The time is passed in on both sides, so no
 * result depends on the real clock. A refused token must also give back an empty player id, so a
 * caller can't pick up a name from it by mistake.
 */
#include "records/IdentityToken.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

constexpr std::int64_t kNow = 1'800'000'000;

const IdentityKeys& Keys() {
  // A seed is 64 hex digits. The result is dereferenced unchecked, which holds because this string
  // is well formed.
  static const IdentityKeys keys = *IdentityKeys::FromSeedHex(std::string(64, '7'));
  return keys;
}

TEST(IdentityTokenTest, AnIssuedTokenVerifiesForItsPlayerUntilItExpires) {
  const std::string token = IssueIdentityToken(Keys(), "player-7", kNow, 3600);
  auto check = VerifyIdentityToken(token, Keys().publicKey, kNow);
  EXPECT_EQ(check.check, TokenCheck::Valid);
  EXPECT_EQ(check.playerId, "player-7");
  EXPECT_EQ(check.expiresAt, kNow + 3600);
  EXPECT_EQ(VerifyIdentityToken(token, Keys().publicKey, kNow + 3599).check, TokenCheck::Valid);
  // The expiry second itself is already too late: 3599 seconds after issue the token is valid, at
  // 3600 it is expired.
  check = VerifyIdentityToken(token, Keys().publicKey, kNow + 3600);
  EXPECT_EQ(check.check, TokenCheck::Expired);
  EXPECT_TRUE(check.playerId.empty());
}

TEST(IdentityTokenTest, ForgedAndBrokenTokensAreRefused) {
  const std::string token = IssueIdentityToken(Keys(), "player-7", kNow, 3600);
  const std::size_t dot = token.rfind('.');
  // The same claims for another player, re-encoded but carrying the original signature.
  const std::string otherPayload = IssueIdentityToken(Keys(), "player-8", kNow, 3600);
  const std::string swapped = otherPayload.substr(0, otherPayload.rfind('.')) + token.substr(dot);
  const auto otherKeys = IdentityKeys::FromSeedHex(std::string(64, 'a'));
  std::string flipped = token;
  // "v1." takes up indexes 0 to 2, so index 5 is inside the payload. Choosing between two letters
  // guarantees a real change that is still valid base64, so the signature check has to catch it.
  flipped[5] = flipped[5] == 'A' ? 'B' : 'A';

  struct Case {
    const char* name;
    std::string token;
    TokenCheck expected;
  };
  // Tokens with the right shape but the wrong signature give BadSignature; those whose shape is
  // already wrong give Malformed.
  const Case cases[] = {
      {"signed by another key", IssueIdentityToken(*otherKeys, "player-7", kNow, 3600), TokenCheck::BadSignature},
      {"payload swapped", swapped, TokenCheck::BadSignature},
      {"payload byte changed", flipped, TokenCheck::BadSignature},
      {"signature cut short", token.substr(0, token.size() - 4), TokenCheck::Malformed},
      {"no signature", token.substr(0, dot), TokenCheck::Malformed},
      {"other version", "v2" + token.substr(2), TokenCheck::Malformed},
      {"empty", "", TokenCheck::Malformed},
      {"not base64", "v1.@@@.###", TokenCheck::Malformed},
      {"oversized", "v1." + std::string(5000, 'A') + "." + token.substr(dot + 1), TokenCheck::Malformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto check = VerifyIdentityToken(c.token, Keys().publicKey, kNow);
    EXPECT_EQ(check.check, c.expected) << TokenCheckName(check.check);
    EXPECT_TRUE(check.playerId.empty());
  }
}

TEST(IdentityTokenTest, KeysRoundTripThroughHex) {
  const IdentityKeys generated = IdentityKeys::Generate();
  const auto again = IdentityKeys::FromSeedHex(generated.SeedHex());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->publicKey, generated.publicKey);
  // The added newline must be tolerated, as a key read from a text file often ends with one.
  const auto key = PublicKeyFromHex(PublicKeyHex(generated.publicKey) + "\n");
  ASSERT_TRUE(key);
  EXPECT_EQ(*key, generated.publicKey);
  // The last string has the full 64 characters, but its final "g" is no hex digit.
  for (const char* bad : {"", "12", "zz", "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdeg"}) {
    EXPECT_FALSE(IdentityKeys::FromSeedHex(bad)) << bad;
    EXPECT_FALSE(PublicKeyFromHex(bad)) << bad;
  }
  // All digits are valid hex here, so the length of 66 is the reason to refuse.
  EXPECT_FALSE(PublicKeyFromHex(std::string(66, '0')));
}

}  // namespace
}  // namespace platform
