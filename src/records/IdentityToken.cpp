/*
 * Issues and checks signed player tokens with libsodium. Issuing encodes a JSON payload, signs the
 * prefixed text and appends the encoded signature. Verifying goes the other way and parses the
 * payload only once the signature holds. Both work on keys derived from a 32-byte seed, which
 * travels as hex. Unusable text gives nullopt or a failed check, not an exception.
 */
#include "records/IdentityToken.h"

#include <sodium.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace platform {
namespace {

constexpr std::string_view kPrefix = "v1.";
// Far above any real token; a verifier never decodes more than this.
constexpr std::size_t kMaxTokenLength = 2048;

void EnsureSodium() {
  // Thread-safe and idempotent; fails only when the system has no randomness at all.
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
}

std::string Base64Url(const unsigned char* bytes, std::size_t size) {
  const int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  // The encoded length includes the closing NUL, which the resize below cuts off: a 64-byte
  // signature needs 87 characters here and ends as 86.
  std::string out(sodium_base64_ENCODED_LEN(size, variant), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes, size, variant);
  out.resize(std::char_traits<char>::length(out.c_str()));
  return out;
}

std::optional<std::string> FromBase64Url(std::string_view text) {
  // Base64 text never decodes to more bytes than it has characters, so this buffer is large
  // enough; length then gives the real size.
  std::string out(text.size(), '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium stops at a foreign character and still reports success, so end
  // must be compared with the end of the text or trailing junk would pass.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  out.resize(length);
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

template <std::size_t N>
bool FromHex(std::string_view hex, std::array<unsigned char, N>& out) {
  hex = Trim(hex);
  if (hex.size() != 2 * N) return false;
  std::size_t length = 0;
  const char* end = nullptr;
  // A stray character only stops the decoder here too, so the length and end tests are what reject
  // it.
  return sodium_hex2bin(out.data(), N, hex.data(), hex.size(), nullptr, &length, &end) == 0 && length == N &&
         end == hex.data() + hex.size();
}

}  // namespace

std::string ToHex(const unsigned char* bytes, std::size_t size) {
  // The extra byte takes the NUL that sodium_bin2hex writes; pop_back drops it, so 32 bytes give
  // 64 digits.
  std::string out(size * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), bytes, size);
  out.pop_back();
  return out;
}

std::optional<IdentityKeys> IdentityKeys::FromSeedHex(std::string_view hex) {
  EnsureSodium();
  IdentityKeys keys;
  if (!FromHex(hex, keys.seed)) return std::nullopt;
  crypto_sign_seed_keypair(keys.publicKey.data(), keys.secretKey.data(), keys.seed.data());
  return keys;
}

IdentityKeys IdentityKeys::Generate() {
  EnsureSodium();
  IdentityKeys keys;
  // Only the seed is random. The pair follows from it, so keeping SeedHex is enough to rebuild the
  // same keys with FromSeedHex.
  randombytes_buf(keys.seed.data(), keys.seed.size());
  crypto_sign_seed_keypair(keys.publicKey.data(), keys.secretKey.data(), keys.seed.data());
  return keys;
}

std::string IdentityKeys::SeedHex() const { return ToHex(seed.data(), seed.size()); }

std::optional<IdentityPublicKey> PublicKeyFromHex(std::string_view hex) {
  IdentityPublicKey key;
  if (!FromHex(hex, key)) return std::nullopt;
  return key;
}

std::string PublicKeyHex(const IdentityPublicKey& key) { return ToHex(key.data(), key.size()); }

std::string IssueIdentityToken(const IdentityKeys& keys, std::string_view playerId, std::int64_t now,
                               std::int64_t lifetimeSeconds) {
  EnsureSodium();
  const nlohmann::json payload = {{"sub", playerId}, {"iat", now}, {"exp", now + lifetimeSeconds}};
  // dump throws when playerId is not valid UTF-8.
  const std::string text = payload.dump();
  // The signature covers this encoded text, prefix included, so a verifier checks the characters
  // it received and never has to rebuild the JSON byte for byte.
  std::string signedPart = std::string(kPrefix) + Base64Url(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  unsigned char signature[crypto_sign_BYTES];
  crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(signedPart.data()), signedPart.size(),
                       keys.secretKey.data());
  return signedPart + "." + Base64Url(signature, sizeof signature);
}

const char* TokenCheckName(TokenCheck check) {
  switch (check) {
    case TokenCheck::Valid: return "valid";
    case TokenCheck::Malformed: return "malformed";
    case TokenCheck::BadSignature: return "bad signature";
    case TokenCheck::Expired: return "expired";
  }
  return "unknown";
}

VerifiedToken VerifyIdentityToken(std::string_view token, const IdentityPublicKey& key, std::int64_t now) {
  EnsureSodium();
  // The check starts as Malformed, so each bare return below reports that.
  VerifiedToken result;
  if (token.size() > kMaxTokenLength || !token.starts_with(kPrefix)) return result;
  const std::size_t dot = token.rfind('.');
  // In "v1.abc" the last dot is the prefix's own, at 2, below the prefix length 3: there is no
  // signature part.
  if (dot < kPrefix.size()) return result;
  const std::string_view signedPart = token.substr(0, dot);
  const auto signature = FromBase64Url(token.substr(dot + 1));
  // The verify call takes no signature length and reads crypto_sign_BYTES bytes, so a shorter one
  // must be stopped here.
  if (!signature || signature->size() != crypto_sign_BYTES) return result;
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->data()),
                                  reinterpret_cast<const unsigned char*>(signedPart.data()), signedPart.size(),
                                  key.data()) != 0) {
    result.check = TokenCheck::BadSignature;
    return result;
  }
  const auto payloadText = FromBase64Url(signedPart.substr(kPrefix.size()));
  if (!payloadText) return result;
  // The false makes a parse error yield a discarded value, which the object test rejects, instead
  // of an exception.
  const auto payload = nlohmann::json::parse(*payloadText, nullptr, false);
  if (!payload.is_object()) return result;
  const auto sub = payload.find("sub");
  const auto exp = payload.find("exp");
  if (sub == payload.end() || !sub->is_string() || sub->get_ref<const std::string&>().empty() ||
      exp == payload.end() || !exp->is_number_integer()) {
    return result;
  }
  // Set before the expiry test, so an expired token still tells when it ended while playerId stays
  // empty. Issued at 1000 for 3600 seconds, a token passes at 4599 and is expired at 4600.
  result.expiresAt = exp->get<std::int64_t>();
  if (now >= result.expiresAt) {
    result.check = TokenCheck::Expired;
    return result;
  }
  result.check = TokenCheck::Valid;
  result.playerId = sub->get<std::string>();
  return result;
}

std::int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace platform
