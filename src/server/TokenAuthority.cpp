#include "server/TokenAuthority.h"

#include <optional>

#include "base/Log.h"

namespace server {

TokenAuthority::TokenAuthority(KeyRing keys, IStorage* storage, TokenOptions options, Clock now)
    : _keys(std::move(keys)), _storage(storage), _options(options), _now(std::move(now)) {
  if (_options.maxLifetimeSeconds < _options.lifetimeSeconds) _options.maxLifetimeSeconds = _options.lifetimeSeconds;
}

std::string TokenAuthority::Issue(std::string_view playerId, std::string_view deviceId) const {
  const std::int64_t now = _now();
  return SignAccessToken(_keys.Newest(), {.playerId = std::string(playerId),
                                          .deviceId = std::string(deviceId),
                                          .issuedAt = now,
                                          .expiresAt = now + _options.lifetimeSeconds});
}

TokenCheck TokenAuthority::CheckDevice(const TokenClaims& claims) const {
  if (!_storage) return TokenCheck::Valid;
  try {
    const auto device = _storage->FindDevice(claims.deviceId);
    if (!device || device->revokedAt != 0 || device->playerId != claims.playerId) return TokenCheck::Revoked;
    return TokenCheck::Valid;
  } catch (const StorageError& e) {
    base::Log::Error("[Server] Storage failed on a device check: {0}", e.what());
    return TokenCheck::Unavailable;
  }
}

VerifiedToken TokenAuthority::Verify(std::string_view token) const {
  const std::int64_t now = _now();
  std::optional<TokenClaims> known;
  {
    std::lock_guard lock(_mutex);
    const auto it = _cache.find(std::string(token));
    if (it != _cache.end()) {
      if (now >= it->second.claims.expiresAt) {
        _cache.erase(it);
        return {TokenCheck::Expired, {}};
      }
      if (now - it->second.checkedAt < _options.recheckSeconds) return {TokenCheck::Valid, it->second.claims};
      known = it->second.claims;
    }
  }
  VerifiedToken result;
  if (known) {
    result = {TokenCheck::Valid, *known};
  } else {
    ++_signatureChecks;
    result = CheckAccessToken(token, _keys, now, _options.maxLifetimeSeconds);
    if (result.check != TokenCheck::Valid) return result;
  }
  const TokenCheck device = CheckDevice(result.claims);
  std::lock_guard lock(_mutex);
  if (device != TokenCheck::Valid) {
    _cache.erase(std::string(token));
    return {device, {}};
  }
  if (_cache.size() >= _options.cacheEntries) {
    // Expired ones first; when all are current, an arbitrary half, which costs their devices one
    // signature check each.
    std::erase_if(_cache, [now](const auto& item) { return now >= item.second.claims.expiresAt; });
    for (auto it = _cache.begin(); it != _cache.end() && _cache.size() >= _options.cacheEntries / 2 + 1;)
      it = _cache.erase(it);
  }
  if (_options.cacheEntries > 0) _cache[std::string(token)] = Entry{result.claims, now};
  return result;
}

void TokenAuthority::Forget(std::string_view deviceId) const {
  std::lock_guard lock(_mutex);
  std::erase_if(_cache, [deviceId](const auto& item) { return item.second.claims.deviceId == deviceId; });
}

std::size_t TokenAuthority::Cached() const {
  std::lock_guard lock(_mutex);
  return _cache.size();
}

}  // namespace server
