// The browser build carries no Ed25519 library, so this device cannot sign identity tokens: its cloud
// requests go unsigned, the server refuses them, and the game plays on with its local records.
#ifdef __EMSCRIPTEN__
#include <chrono>
#include <cstdio>
#include <random>

#include "base/Log.h"
#include "records/IdentityToken.h"

namespace platform {
namespace {

// Drops spaces, tabs and line ends around the text, so a key with a trailing newline still has the
// exact length FromHex asks for; text of blanks alone becomes empty.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\r' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// -1 marks a character that is no hex digit; both letter cases count, so 'b' and 'B' give 11.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

template <std::size_t N>
bool FromHex(std::string_view hex, std::array<unsigned char, N>& out) {
  hex = Trim(hex);
  // Checked before the loop, which indexes hex without a bound of its own; an array of 4 bytes
  // would need exactly 8 digits.
  if (hex.size() != 2 * N) return false;
  for (std::size_t i = 0; i < N; ++i) {
    const int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
    // out may be partly written by now; both callers drop it and return nullopt.
    if (hi < 0 || lo < 0) return false;
    out[i] = static_cast<unsigned char>(hi * 16 + lo);
  }
  return true;
}

}  // namespace

std::string ToHex(const unsigned char* bytes, std::size_t size) {
  std::string out(size * 2, '0');
  // Each snprintf writes two digits and a terminator: the next pair overwrites it, and the last
  // one lands on the string's own terminator.
  for (std::size_t i = 0; i < size; ++i) std::snprintf(&out[2 * i], 3, "%02x", bytes[i]);
  return out;
}

std::optional<IdentityKeys> IdentityKeys::FromSeedHex(std::string_view hex) {
  IdentityKeys keys;
  if (!FromHex(hex, keys.seed)) return std::nullopt;
  return keys;
}

IdentityKeys IdentityKeys::Generate() {
  IdentityKeys keys;
  std::random_device random;
  // One draw for each seed byte, cut to its low 8 bits.
  for (auto& b : keys.seed) b = static_cast<unsigned char>(random());
  return keys;
}

std::string IdentityKeys::SeedHex() const { return ToHex(seed.data(), seed.size()); }

std::optional<IdentityPublicKey> PublicKeyFromHex(std::string_view hex) {
  IdentityPublicKey key{};
  if (!FromHex(hex, key)) return std::nullopt;
  return key;
}

std::string PublicKeyHex(const IdentityPublicKey& key) { return ToHex(key.data(), key.size()); }

// The arguments have no effect: the result is always an empty string, and the warning is logged on
// the first call only.
std::string IssueIdentityToken(const IdentityKeys&, std::string_view, std::int64_t, std::int64_t) {
  static bool told = false;
  if (!told) base::Log::Warning("[SignIn] this build can not sign identity tokens; cloud saves stay local");
  told = true;
  return {};
}

const char* TokenCheckName(TokenCheck check) {
  switch (check) {
    case TokenCheck::Valid: return "valid";
    case TokenCheck::Malformed: return "malformed";
    case TokenCheck::BadSignature: return "bad signature";
    case TokenCheck::Expired: return "expired";
  }
  // Reached only by a value outside the four named cases.
  return "unknown";
}

VerifiedToken VerifyIdentityToken(std::string_view, const IdentityPublicKey&, std::int64_t) { return {}; }

std::int64_t UnixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace platform
#endif
