/*
 * Signs access tokens and checks them again. SignAccessToken dumps the claims as JSON, encodes
 * them behind the prefix and key id, and signs that whole string. CheckAccessToken cuts the token
 * at its dots, finds the key, verifies the signature, and only then decodes the payload and weighs
 * its times against the key ring, the clock and the lifetime limit. The verdicts Revoked and
 * Unavailable are never produced here. No state is kept between calls; the current time is passed
 * in by the caller.
 */
#include "server/AccessToken.h"

#include <sodium.h>

#include <chrono>

#include <nlohmann/json.hpp>

namespace server {
namespace {

// Part of the signed text, so altering it in a finished token also breaks the signature.
constexpr std::string_view kPrefix = "t2.";
// Far above any real token; a verifier never decodes more than this.
constexpr std::size_t kMaxTokenLength = 1024;
// Enforced on checking, not on signing: a caller that signs an id of 0 or more than 128 bytes gets
// a token that reads back as Malformed.
constexpr std::size_t kMaxIdLength = 128;

bool TextClaim(const nlohmann::json& payload, const char* name, std::string& out) {
  const auto it = payload.find(name);
  if (it == payload.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return !out.empty() && out.size() <= kMaxIdLength;
}

// Accepts JSON integers only: 900 passes, 900.0 and "900" do not.
bool TimeClaim(const nlohmann::json& payload, const char* name, std::int64_t& out) {
  const auto it = payload.find(name);
  if (it == payload.end() || !it->is_number_integer()) return false;
  out = it->get<std::int64_t>();
  return true;
}

}  // namespace

const char* TokenCheckName(TokenCheck check) {
  switch (check) {
    case TokenCheck::Valid: return "valid";
    case TokenCheck::Malformed: return "malformed";
    case TokenCheck::BadSignature: return "bad signature";
    case TokenCheck::Expired: return "expired";
    case TokenCheck::Revoked: return "revoked";
    case TokenCheck::Unavailable: return "unavailable";
  }
  return "unknown";
}

// The key id must hold no dot, because CheckAccessToken ends the id at the first dot after the
// prefix.
std::string SignAccessToken(const SigningKey& key, const TokenClaims& claims) {
  EnsureSodium();
  const nlohmann::json payload = {
      {"sub", claims.playerId}, {"dev", claims.deviceId}, {"iat", claims.issuedAt}, {"exp", claims.expiresAt}};
  const std::string text = payload.dump();
  const std::string signedPart =
      std::string(kPrefix) + key.id + "." + Base64Url(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  unsigned char signature[crypto_sign_BYTES];
  // The length output is null because a detached signature always has crypto_sign_BYTES bytes.
  crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(signedPart.data()), signedPart.size(),
                       key.secretKey.data());
  return signedPart + "." + Base64Url(signature, sizeof signature);
}

VerifiedToken CheckAccessToken(std::string_view token, const KeyRing& keys, std::int64_t now,
                               std::int64_t maxLifetime) {
  EnsureSodium();
  // The check starts out as Malformed, so each bare return below gives that verdict, with empty
  // claims.
  VerifiedToken result;
  if (token.size() > kMaxTokenLength || !token.starts_with(kPrefix)) return result;
  // In "t2.k1.AAA.BBB" idEnd is 5 and dot is 9: the key id is "k1" and the signed part is the
  // first nine characters. With a single dot after the prefix both searches meet, and the token is
  // refused.
  const std::size_t idEnd = token.find('.', kPrefix.size());
  const std::size_t dot = token.rfind('.');
  if (idEnd == std::string_view::npos || dot <= idEnd) return result;
  const SigningKey* key = keys.Find(token.substr(kPrefix.size(), idEnd - kPrefix.size()));
  if (!key) {
    // A key this server never had: as good as a forged signature.
    result.check = TokenCheck::BadSignature;
    return result;
  }
  const std::string_view signedPart = token.substr(0, dot);
  std::string signature;
  // The verify call reads crypto_sign_BYTES bytes whatever the string holds, so the size must be
  // tested first.
  if (!FromBase64Url(token.substr(dot + 1), signature) || signature.size() != crypto_sign_BYTES) return result;
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                  reinterpret_cast<const unsigned char*>(signedPart.data()), signedPart.size(),
                                  key->publicKey.data()) != 0) {
    result.check = TokenCheck::BadSignature;
    return result;
  }
  std::string payloadText;
  if (!FromBase64Url(signedPart.substr(idEnd + 1), payloadText)) return result;
  // With exceptions off, bad JSON comes back as a discarded value, which is not an object either;
  // one test covers both.
  const auto payload = nlohmann::json::parse(payloadText, nullptr, false);
  if (!payload.is_object()) return result;
  TokenClaims claims;
  if (!TextClaim(payload, "sub", claims.playerId) || !TextClaim(payload, "dev", claims.deviceId) ||
      !TimeClaim(payload, "iat", claims.issuedAt) || !TimeClaim(payload, "exp", claims.expiresAt) ||
      claims.expiresAt <= claims.issuedAt || claims.expiresAt - claims.issuedAt > maxLifetime) {
    return result;
  }
  // Tokens a replaced key signed later than its replacement are not ours: the key may have leaked.
  if (claims.issuedAt >= keys.ReplacedAt(*key)) {
    result.check = TokenCheck::BadSignature;
    return result;
  }
  // The expiry second itself is already too late: with exp 1900, 1899 is valid and 1900 is
  // expired.
  if (now >= claims.expiresAt) {
    result.check = TokenCheck::Expired;
    return result;
  }
  result.check = TokenCheck::Valid;
  result.claims = std::move(claims);
  return result;
}

std::int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace server
