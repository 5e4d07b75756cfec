// Access tokens and the keys that sign them: what verifies, what is refused, key files and rotation,
// and the verifying cache with its device checks.
#include "server/AccessToken.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "data/DataTestUtil.h"
#include "server/Storage.h"
#include "server/TokenAuthority.h"
#include "TestTokens.h"

namespace server::testing {
namespace {

constexpr std::int64_t kNow = 1'800'000'000;

const SigningKey& Key() {
  static const SigningKey key = SigningKey::Generate(kNow - 86400);
  return key;
}

TEST(AccessTokenTest, ATokenVerifiesForItsPlayerAndDeviceUntilItExpires) {
  const KeyRing ring = KeyRing::FromKeys({Key()});
  const std::string token = TokenFor(Key(), "tp-7", kNow, 900, "td-7");
  EXPECT_TRUE(token.starts_with("t2." + Key().id + "."));
  auto check = CheckAccessToken(token, ring, kNow, 3600);
  ASSERT_EQ(check.check, TokenCheck::Valid);
  EXPECT_EQ(check.claims.playerId, "tp-7");
  EXPECT_EQ(check.claims.deviceId, "td-7");
  EXPECT_EQ(CheckAccessToken(token, ring, kNow + 899, 3600).check, TokenCheck::Valid);
  check = CheckAccessToken(token, ring, kNow + 900, 3600);
  EXPECT_EQ(check.check, TokenCheck::Expired);
  EXPECT_TRUE(check.claims.playerId.empty());
}

// The decoder once read bytes past 0x7f as letters: a token changed in one byte still verified. A
// token has one spelling only: any other byte anywhere after the key id, or a last letter whose
// unused bits are set, is refused.
TEST(AccessTokenTest, NoOtherSpellingOfATokenVerifies) {
  const KeyRing ring = KeyRing::FromKeys({Key()});
  const std::string token = TokenFor(Key(), "tp-7", kNow, 900, "td-7");
  ASSERT_EQ(CheckAccessToken(token, ring, kNow, 3600).check, TokenCheck::Valid);
  const std::size_t payload = token.find('.', 3) + 1;
  for (std::size_t at = payload; at < token.size(); ++at) {
    for (int byte = 1; byte < 256; ++byte) {
      if (static_cast<char>(byte) == token[at]) continue;
      std::string changed = token;
      changed[at] = static_cast<char>(byte);
      ASSERT_NE(CheckAccessToken(changed, ring, kNow, 3600).check, TokenCheck::Valid) << at << " " << byte;
    }
  }
  std::string decoded;
  EXPECT_TRUE(FromBase64Url("YQ", decoded));
  EXPECT_EQ(decoded, "a");
  EXPECT_TRUE(FromBase64Url("YWI", decoded));
  EXPECT_EQ(decoded, "ab");
  for (const char* other : {"YR", "YWJ", "Y", "YQ==", "Y Q", "YQ\n", "Y\xd1"})
    EXPECT_FALSE(FromBase64Url(other, decoded)) << other;
}

TEST(AccessTokenTest, ForgedBrokenAndOverlongTokensAreRefused) {
  const KeyRing ring = KeyRing::FromKeys({Key()});
  const std::string token = TokenFor(Key(), "tp-7", kNow);
  const std::size_t dot = token.rfind('.');
  const std::string other = TokenFor(Key(), "tp-8", kNow);
  const std::string swapped = other.substr(0, other.rfind('.')) + token.substr(dot);
  // Another key that claims this key's id.
  SigningKey impostor = SigningKey::Generate(kNow);
  impostor.id = Key().id;
  std::string flipped = token;
  flipped[token.size() / 2] = flipped[token.size() / 2] == 'A' ? 'B' : 'A';
  struct Case {
    const char* name;
    std::string token;
    TokenCheck expected;
  };
  const Case cases[] = {
      {"signed by an unknown key", TokenFor(SigningKey::Generate(kNow), "tp-7", kNow), TokenCheck::BadSignature},
      {"signed by another key under our id", TokenFor(impostor, "tp-7", kNow), TokenCheck::BadSignature},
      {"payload swapped", swapped, TokenCheck::BadSignature},
      {"a byte changed", flipped, TokenCheck::BadSignature},
      {"lives longer than any token may", TokenFor(Key(), "tp-7", kNow, 7200), TokenCheck::Malformed},
      {"signature cut short", token.substr(0, token.size() - 4), TokenCheck::Malformed},
      {"no signature", token.substr(0, dot), TokenCheck::Malformed},
      {"old format", "v1" + token.substr(2), TokenCheck::Malformed},
      {"empty", "", TokenCheck::Malformed},
      {"oversized", token + std::string(2000, 'A'), TokenCheck::Malformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto check = CheckAccessToken(c.token, ring, kNow, 3600);
    EXPECT_EQ(check.check, c.expected) << TokenCheckName(check.check);
    EXPECT_TRUE(check.claims.playerId.empty());
  }
}

TEST(AccessTokenTest, KeyFilesArePrivateAndTheNewestKeySignsWhileOlderOnesStillVerify) {
  game::testing::TempRoot root;
  EXPECT_THROW(KeyRing::Load(root.Path()), KeyError) << "no key yet";
  const std::string first = KeyRing::CreateKey(root.Path(), kNow - 100);
  const auto file = root.Path() / "keys" / (first + ".key");
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  const KeyRing before = KeyRing::Load(root.Path());
  const std::string old = TokenFor(before.Newest(), "tp-1", kNow - 50);

  const std::string second = KeyRing::CreateKey(root.Path(), kNow);
  const KeyRing ring = KeyRing::Load(root.Path());
  EXPECT_EQ(ring.Size(), 2u);
  EXPECT_EQ(ring.Newest().id, second);
  EXPECT_EQ(CheckAccessToken(old, ring, kNow, 3600).check, TokenCheck::Valid) << "signed before the new key came";
  // The old key signs nothing after its successor came: a leaked old key is worth nothing.
  EXPECT_EQ(CheckAccessToken(TokenFor(*ring.Find(first), "tp-1", kNow + 1), ring, kNow + 2, 3600).check,
            TokenCheck::BadSignature);
  EXPECT_EQ(CheckAccessToken(TokenFor(ring.Newest(), "tp-1", kNow + 1), ring, kNow + 2, 3600).check, TokenCheck::Valid);

  // A key others may read is not used.
  ::chmod(file.c_str(), 0644);
  EXPECT_THROW(KeyRing::Load(root.Path()), KeyError);
  ::chmod(file.c_str(), 0600);
  std::ofstream(root.Path() / "keys" / "junk.key") << "not a key";
  ::chmod((root.Path() / "keys" / "junk.key").c_str(), 0600);
  EXPECT_THROW(KeyRing::Load(root.Path()), KeyError);
}

TEST(AccessTokenTest, TheAuthorityChecksEachTokenOnceAndRevokedDevicesLoseTheirTokens) {
  game::testing::TempRoot root;
  auto storage = OpenStorage(root.Path(), "");
  std::int64_t now = kNow;
  TokenAuthority tokens(KeyRing::FromKeys({Key()}), storage.get(), {.recheckSeconds = 30}, [&] { return now; });
  storage->AddDevice({.deviceId = "td-1", .playerId = "tp-1", .secretHash = "x", .createdAt = now, .revokedAt = 0});
  const std::string token = tokens.Issue("tp-1", "td-1");
  for (int i = 0; i < 5; ++i) ASSERT_EQ(tokens.Verify(token).check, TokenCheck::Valid);
  EXPECT_EQ(tokens.SignatureChecks(), 1u) << "remembered after the first check";
  EXPECT_EQ(tokens.Verify(tokens.Issue("tp-1", "td-other")).check, TokenCheck::Revoked) << "no such device";
  EXPECT_EQ(tokens.Verify(tokens.Issue("tp-2", "td-1")).check, TokenCheck::Revoked) << "another player's device";

  // Revoked by another process: noticed at the next re-check, without a new signature check.
  storage->RevokeDevice("td-1", now);
  EXPECT_EQ(tokens.Verify(token).check, TokenCheck::Valid);
  now += 31;
  EXPECT_EQ(tokens.Verify(token).check, TokenCheck::Revoked);

  // Revoked here: at once.
  storage->AddDevice({.deviceId = "td-2", .playerId = "tp-1", .secretHash = "x", .createdAt = now, .revokedAt = 0});
  const std::string second = tokens.Issue("tp-1", "td-2");
  ASSERT_EQ(tokens.Verify(second).check, TokenCheck::Valid);
  storage->RevokeDevice("td-2", now);
  tokens.Forget("td-2");
  EXPECT_EQ(tokens.Verify(second).check, TokenCheck::Revoked);

  // Remembered tokens still expire.
  storage->AddDevice({.deviceId = "td-3", .playerId = "tp-1", .secretHash = "x", .createdAt = now, .revokedAt = 0});
  const std::string third = tokens.Issue("tp-1", "td-3");
  ASSERT_EQ(tokens.Verify(third).check, TokenCheck::Valid);
  now += tokens.Lifetime();
  EXPECT_EQ(tokens.Verify(third).check, TokenCheck::Expired);
}

TEST(AccessTokenTest, TheCacheStaysWithinItsBound) {
  std::int64_t now = kNow;
  TokenAuthority tokens(KeyRing::FromKeys({Key()}), nullptr, {.cacheEntries = 10}, [&] { return now; });
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(tokens.Verify(tokens.Issue("tp-" + std::to_string(i), "td-1")).check, TokenCheck::Valid);
    ASSERT_LE(tokens.Cached(), 10u);
  }
}

}  // namespace
}  // namespace server::testing
