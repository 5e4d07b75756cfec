/*
 * Answers the account requests: creating an account, trading a device secret for an access token,
 * making and redeeming link codes, signing out and deleting. A handler first parses the body or
 * authenticates the bearer, then asks the rate budgets where the request has them, then works on
 * the storage and builds its answer. Storage failures are thrown as StorageError and turned into a
 * 503 inside the handler. Secrets and link codes go to the storage as hashes; their plain text
 * leaves only in the answer. The budgets in _rates are the one state the object changes itself.
 */
#include "server/AccountService.h"

#include <sodium.h>

#include <cctype>

#include "base/Log.h"

namespace server {
namespace {

using Json = nlohmann::ordered_json;

// The refusal text in ReadInstall spells this number out; change both together.
constexpr std::size_t kMaxInstallId = 64;

// Two hex digits come from each byte, so RandomHex(12) yields 24 characters.
std::string RandomHex(std::size_t bytes) {
  EnsureSodium();
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  return ToHex(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

// Unkeyed and therefore repeatable: the same text gives the same digest, which lets a link code be
// found, and a secret be compared, by hash alone. A different hash here would orphan the values
// already stored.
std::string Hash(std::string_view text) {
  unsigned char digest[32];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(text.data()), text.size(), nullptr,
                     0);
  return ToHex(digest, sizeof digest);
}

// The cast matters: isalnum is undefined for the negative values a plain char can hold.
bool PlainId(std::string_view id) {
  for (char c : id)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  return !id.empty();
}

// The request body as an object, or the 400 to answer. An empty body is an empty object.
std::variant<Json, Answer> ParseBody(std::string_view body, const ServiceLimits& common) {
  if (body.empty()) return Json::object();
  // Depth is measured on the raw text, before a JSON tree is built from it.
  if (CloudService::NestingDepth(body) > common.maxNesting)
    return CloudService::Error(400, ErrorCode::NestingTooDeep, "JSON nested too deeply");
  Json request = Json::parse(body, nullptr, false);
  if (request.is_discarded() || !request.is_object())
    return CloudService::Error(400, ErrorCode::MalformedRequest, "the body is not a JSON object");
  return request;
}

// An optional text member: absent is empty; present, it must be text within the limit.
bool Text(const Json& request, const char* name, std::size_t limit, std::string& out) {
  const auto it = request.find(name);
  // Leaves out untouched, so "absent is empty" holds because callers pass in fresh strings.
  if (it == request.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return out.size() <= limit;
}

// A value here means refusal, and nullopt means carry on.
std::optional<Answer> ReadInstall(const Json& request, std::string& installId) {
  if (!Text(request, "installId", kMaxInstallId, installId) || (!installId.empty() && !PlainId(installId)))
    return CloudService::Error(400, ErrorCode::MalformedRequest, "installId must be up to 64 letters, digits, - or _");
  return std::nullopt;
}

// The details go to the log; the client gets a general message.
Answer StorageDown(const char* what, const StorageError& e) {
  base::Log::Error("[Server] Storage failed on {0}: {1}", what, e.what());
  return CloudService::Error(503, ErrorCode::StorageUnavailable, "storage unavailable, try again later");
}

}  // namespace

// Keeps references to the storage and the token authority, so both must outlive the service.
AccountService::AccountService(IStorage& storage, const TokenAuthority& tokens, AccountLimits limits,
                               ServiceLimits common)
    : _storage(storage), _tokens(tokens), _limits(limits), _common(common) {}

// "abcd-2345" becomes "ABCD2345". Reading stops at the ninth kept character rather than the
// eighth, so an overlong entry such as "abcd23456789" ends as "ABCD23456" and fails the length
// test in Link instead of being cut down to a valid-looking code.
std::string AccountService::NormalizeCode(std::string_view typed) {
  std::string code;
  for (char c : typed) {
    if (c == ' ' || c == '-') continue;
    code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (code.size() > kCodeLength) break;
  }
  return code;
}

// Makes a device with a fresh secret for the player and stores it. The hash covers the whole
// secret, id and dot included, just as DeviceOf hashes what it receives. The returned NewDevice
// holds the sole plain copy, so the caller has to put it into its answer. A StorageError passes
// through to the handler.
AccountService::NewDevice AccountService::AddDevice(const std::string& playerId) const {
  NewDevice device;
  device.deviceId = "td-" + RandomHex(12);
  unsigned char secret[32];
  randombytes_buf(secret, sizeof secret);
  // The id travels inside the secret, so the server finds the device without a lookup by hash.
  device.secret = device.deviceId + "." + Base64Url(secret, sizeof secret);
  // Wipes the raw bytes from the stack; unlike a plain memset, this call is not optimized away.
  sodium_memzero(secret, sizeof secret);
  _storage.AddDevice({.deviceId = device.deviceId,
                      .playerId = playerId,
                      .secretHash = Hash(device.secret),
                      .createdAt = _tokens.Now(),
                      .revokedAt = 0});
  return device;
}

// An unreadable secret, an unknown id, a revoked device and a wrong hash all give nullopt, so
// callers cannot tell these cases apart.
std::optional<DeviceRecord> AccountService::DeviceOf(std::string_view secret) const {
  const std::size_t dot = secret.find('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  auto device = _storage.FindDevice(std::string(secret.substr(0, dot)));
  if (!device || device->revokedAt != 0) return std::nullopt;
  const std::string hash = Hash(secret);
  // sodium_memcmp compares in constant time but takes one length for both sides, so the sizes must
  // match first.
  if (hash.size() != device->secretHash.size() ||
      sodium_memcmp(hash.data(), device->secretHash.data(), hash.size()) != 0)
    return std::nullopt;
  return device;
}

void AccountService::Join(const std::string& installId, const std::string& playerId) const {
  if (!installId.empty()) _storage.JoinInstall(installId, playerId);
}

// Builds the answer shared by Create, Token and Link. The secret is passed only when a device was
// just made; Token passes null, since the caller already holds its secret and the server has just
// the hash.
Answer AccountService::Signed(const std::string& playerId, const std::string& deviceId,
                              const std::string* secret) const {
  Json data = Json::object();
  data["playerId"] = playerId;
  if (secret) data["deviceSecret"] = *secret;
  data["accessToken"] = _tokens.Issue(playerId, deviceId);
  data["expiresIn"] = _tokens.Lifetime();
  return CloudService::Ok("signed in", data);
}

// The body is validated before any budget is asked, so malformed requests do not draw on them. The
// install budget applies only if the client names an install.
Answer AccountService::Create(std::string_view body, std::string_view address) const {
  auto parsed = ParseBody(body, _common);
  if (auto* refused = std::get_if<Answer>(&parsed)) return *refused;
  const Json& request = std::get<Json>(parsed);
  std::string installId;
  if (auto refused = ReadInstall(request, installId)) return *refused;
  const std::int64_t now = _tokens.Now();
  if (int wait = _rates.Take("create:addr:" + std::string(address), _limits.createPerAddress, now))
    return CloudService::TooMany(wait);
  if (!installId.empty()) {
    if (int wait = _rates.Take("create:install:" + installId, _limits.createPerInstall, now))
      return CloudService::TooMany(wait);
  }
  try {
    // No separate call creates a player: the new id enters the storage with its first device.
    const std::string playerId = "tp-" + RandomHex(16);
    const NewDevice device = AddDevice(playerId);
    Join(installId, playerId);
    base::Log::Info("[Server] Account created");
    return Signed(playerId, device.deviceId, &device.secret);
  } catch (const StorageError& e) {
    return StorageDown("account creation", e);
  }
}

Answer AccountService::Token(std::string_view body, std::string_view) const {
  auto parsed = ParseBody(body, _common);
  if (auto* refused = std::get_if<Answer>(&parsed)) return *refused;
  const Json& request = std::get<Json>(parsed);
  std::string secret, installId;
  // Text accepts a missing member, so the empty test is what makes the secret mandatory.
  if (!Text(request, "deviceSecret", _limits.maxSecret, secret) || secret.empty())
    return CloudService::Error(400, ErrorCode::MalformedRequest, "deviceSecret must be a non-empty string");
  if (auto refused = ReadInstall(request, installId)) return *refused;
  try {
    const auto device = DeviceOf(secret);
    if (!device) return CloudService::Error(401, ErrorCode::UnknownDevice, "unknown or signed-out device");
    Join(installId, device->playerId);
    return Signed(device->playerId, device->deviceId, nullptr);
  } catch (const StorageError& e) {
    return StorageDown("token exchange", e);
  }
}

Answer AccountService::LinkCode(std::string_view authorization, std::string_view address) const {
  auto checked = CloudService::Authenticate(_tokens, authorization);
  if (auto* refused = std::get_if<Answer>(&checked)) return *refused;
  // Refers into checked, which must stay alive as long as claims is used.
  const TokenClaims& claims = std::get<VerifiedToken>(checked).claims;
  const std::int64_t now = _tokens.Now();
  if (int wait = _rates.Take("code:addr:" + std::string(address), _limits.codePerAddress, now))
    return CloudService::TooMany(wait);
  if (int wait = _rates.Take("code:device:" + claims.deviceId, _limits.codePerDevice, now))
    return CloudService::TooMany(wait);
  try {
    std::string code;
    // A clash with a live code is as likely as guessing one; a second draw settles it.
    for (int attempt = 0;; ++attempt) {
      // Starts the second draw afresh. randombytes_uniform avoids the bias of a plain remainder:
      // 256 byte values over 31 letters leave 8 over, so the first 8 letters would come up more
      // often.
      code.clear();
      for (std::size_t i = 0; i < kCodeLength; ++i)
        code += kCodeAlphabet[randombytes_uniform(static_cast<std::uint32_t>(kCodeAlphabet.size()))];
      try {
        _storage.AddLinkCode(Hash(code), claims.playerId, now + _limits.codeLifetimeSeconds);
        break;
      } catch (const StorageError&) {
        // Any StorageError on the first try earns the second draw, since a clash is not told apart
        // from other failures. The second failure goes to the outer catch and becomes a 503.
        if (attempt >= 1) throw;
      }
    }
    Json data = Json::object();
    data["code"] = code;
    data["expiresIn"] = _limits.codeLifetimeSeconds;
    return CloudService::Ok("link code", data);
  } catch (const StorageError& e) {
    return StorageDown("link code", e);
  }
}

// Redeems a code and makes the caller a new device of the code's player. The steps are ordered so
// that the caller's old device is touched only after the code was accepted: a mistyped code leaves
// it signed in.
Answer AccountService::Link(std::string_view body, std::string_view address) const {
  auto parsed = ParseBody(body, _common);
  if (auto* refused = std::get_if<Answer>(&parsed)) return *refused;
  const Json& request = std::get<Json>(parsed);
  std::string typed, secret, installId;
  if (!Text(request, "code", 64, typed) || typed.empty())
    return CloudService::Error(400, ErrorCode::MalformedRequest, "code must be a non-empty string");
  if (!Text(request, "deviceSecret", _limits.maxSecret, secret))
    return CloudService::Error(400, ErrorCode::MalformedRequest, "deviceSecret must be a string");
  if (auto refused = ReadInstall(request, installId)) return *refused;
  const std::int64_t now = _tokens.Now();
  // While everyone's wrong guesses are over budget no code is tried at all, so guessing never speeds up.
  if (int wait = _rates.Peek("redeem:failures", _limits.redeemFailures, now)) return CloudService::TooMany(wait);
  if (int wait = _rates.Take("redeem:addr:" + std::string(address), _limits.redeemPerAddress, now))
    return CloudService::TooMany(wait);
  if (!installId.empty()) {
    if (int wait = _rates.Take("redeem:install:" + installId, _limits.redeemPerInstall, now))
      return CloudService::TooMany(wait);
  }
  const std::string code = NormalizeCode(typed);
  try {
    // Stays empty for a code of the wrong length or with a letter outside the alphabet, such as O;
    // the storage is not asked then, yet the attempt counts as a failure like any other.
    std::optional<std::string> player;
    if (code.size() == kCodeLength && code.find_first_not_of(kCodeAlphabet) == std::string::npos)
      player = _storage.TakeLinkCode(Hash(code), now);
    if (!player) {
      // Only failed codes draw on this shared budget, so successful links do not use it up.
      _rates.Take("redeem:failures", _limits.redeemFailures, now);
      return CloudService::Error(400, ErrorCode::InvalidCode, "the code is unknown, used or expired");
    }
    // The device the caller was, if any, gives way to the new one of the player.
    if (!secret.empty()) {
      // A secret that matches no live device is ignored, and the link goes ahead.
      if (const auto old = DeviceOf(secret)) {
        _storage.RevokeDevice(old->deviceId, now);
        _tokens.Forget(old->deviceId);
      }
    }
    const NewDevice device = AddDevice(*player);
    Join(installId, *player);
    base::Log::Info("[Server] Device linked");
    return Signed(*player, device.deviceId, &device.secret);
  } catch (const StorageError& e) {
    return StorageDown("link", e);
  }
}

Answer AccountService::SignOut(std::string_view authorization) const {
  auto checked = CloudService::Authenticate(_tokens, authorization);
  if (auto* refused = std::get_if<Answer>(&checked)) return *refused;
  const TokenClaims& claims = std::get<VerifiedToken>(checked).claims;
  try {
    // The storage comes first: if it throws, Forget is not called and the client is told to try
    // again.
    _storage.RevokeDevice(claims.deviceId, _tokens.Now());
    _tokens.Forget(claims.deviceId);
    return CloudService::Ok("signed out", nullptr);
  } catch (const StorageError& e) {
    return StorageDown("sign-out", e);
  }
}

Answer AccountService::Delete(std::string_view authorization) const {
  auto checked = CloudService::Authenticate(_tokens, authorization);
  if (auto* refused = std::get_if<Answer>(&checked)) return *refused;
  const TokenClaims& claims = std::get<VerifiedToken>(checked).claims;
  try {
    // Returns the ids of the player's devices, so the authority is told about all of them and not
    // just the caller's.
    const auto devices = _storage.ErasePlayer(claims.playerId, _tokens.Now());
    for (const std::string& device : devices) _tokens.Forget(device);
    base::Log::Info("[Server] Account deleted ({0} devices)", devices.size());
    // The nested braces make an object: two devices answer {"devices": 2}.
    return CloudService::Ok("deleted", Json{{"devices", devices.size()}});
  } catch (const StorageError& e) {
    return StorageDown("account deletion", e);
  }
}

}  // namespace server
