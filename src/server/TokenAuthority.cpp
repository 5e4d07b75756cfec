/*
 * Signs access tokens and checks them through a sharded cache keyed by the token's text. Verify
 * answers from the cache while the last device check is recent, repeats only the device check when
 * it is older, and checks the signature only for a token it does not hold. Each shard's entries
 * are touched only under its mutex, which is released during signature and storage work.
 */
#include "server/TokenAuthority.h"

#include <algorithm>
#include <optional>

#include "base/Log.h"

namespace server {

TokenAuthority::TokenAuthority(KeyRing keys, IStorage* storage, TokenOptions options, Clock now)
    : _keys(std::move(keys)), _storage(storage), _options(options), _now(std::move(now)) {
  // Without this, a lifetime set above the maximum would make Verify refuse the tokens Issue hands
  // out: 7200 against 3600 raises the maximum to 7200.
  if (_options.maxLifetimeSeconds < _options.lifetimeSeconds) _options.maxLifetimeSeconds = _options.lifetimeSeconds;
  // As many shards as fit the bound, each with its share of it, so all of them together stay within.
  constexpr std::size_t kMaxShards = 16;
  const std::size_t shards = std::clamp<std::size_t>(_options.cacheEntries, 1, kMaxShards);
  // 100000 entries give 16 shards of 6250; 5 give 5 shards of one. With 0 there is still one
  // shard, so ShardOf never divides by zero, and a share of 0 tells Verify to remember nothing.
  _perShard = _options.cacheEntries / shards;
  for (std::size_t i = 0; i < shards; ++i) _shards.push_back(std::make_unique<Shard>());
}

TokenAuthority::Shard& TokenAuthority::ShardOf(std::string_view token) const {
  return *_shards[TokenHash{}(token) % _shards.size()];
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
    // An unknown device and one that belongs to another player are both reported as Revoked.
    if (!device || device->revokedAt != 0 || device->playerId != claims.playerId) return TokenCheck::Revoked;
    return TokenCheck::Valid;
  } catch (const StorageError& e) {
    base::Log::Error("[Server] Storage failed on a device check: {0}", e.what());
    return TokenCheck::Unavailable;
  }
}

VerifiedToken TokenAuthority::Verify(std::string_view token) const {
  const std::int64_t now = _now();
  Shard& shard = ShardOf(token);
  std::optional<TokenClaims> known;
  {
    std::lock_guard lock(shard.mutex);
    const auto it = shard.entries.find(token);
    if (it != shard.entries.end()) {
      if (now >= it->second.claims.expiresAt) {
        shard.entries.erase(it);
        return {TokenCheck::Expired, {}};
      }
      // Copied out under the lock, because another thread may erase the entry as soon as it is
      // released.
      if (now - it->second.checkedAt < _options.recheckSeconds) return {TokenCheck::Valid, it->second.claims};
      known = it->second.claims;
    }
  }
  VerifiedToken result;
  if (known) {
    // The signature was proven when this exact text was stored and the expiry was tested above, so
    // only the device is left to ask about.
    result = {TokenCheck::Valid, *known};
  } else {
    ++_signatureChecks;
    result = CheckAccessToken(token, _keys, now, _options.maxLifetimeSeconds);
    if (result.check != TokenCheck::Valid) return result;
  }
  const TokenCheck device = CheckDevice(result.claims);
  std::lock_guard lock(shard.mutex);
  auto& entries = shard.entries;
  if (device != TokenCheck::Valid) {
    // This also covers Unavailable: after a storage failure the token is dropped, and its next use
    // pays for the signature again.
    if (const auto it = entries.find(token); it != entries.end()) entries.erase(it);
    return {device, {}};
  }
  if (_perShard == 0) return result;
  // Looked up afresh, since other threads may have added or removed the token while the lock was
  // free.
  if (const auto it = entries.find(token); it != entries.end()) {
    it->second = Entry{result.claims, now};
    return result;
  }
  if (entries.size() >= _perShard) {
    // Expired ones first; when all are current, an arbitrary half, which costs their devices one
    // signature check each.
    std::erase_if(entries, [now](const auto& item) { return now >= item.second.claims.expiresAt; });
    // Stops at half the share: a full shard of 6250 current entries shrinks to 3125, then takes
    // the new one. A share of 1 empties first.
    for (auto it = entries.begin(); it != entries.end() && entries.size() >= _perShard / 2 + 1;) it = entries.erase(it);
  }
  entries.emplace(std::string(token), Entry{result.claims, now});
  return result;
}

bool TokenAuthority::WouldCheckDevice(std::string_view token) const {
  if (!_storage) return false;
  const std::int64_t now = _now();
  Shard& shard = ShardOf(token);
  std::lock_guard lock(shard.mutex);
  const auto it = shard.entries.find(token);
  // Must stay the exact opposite of Verify's recheck test: at 30 seconds of age with the default
  // setting, both count the entry as due.
  return it == shard.entries.end() || now - it->second.checkedAt >= _options.recheckSeconds;
}

void TokenAuthority::Forget(std::string_view deviceId) const {
  // Shards are chosen by token, not by device, so a device's tokens may sit in any of them.
  for (const auto& shard : _shards) {
    std::lock_guard lock(shard->mutex);
    std::erase_if(shard->entries, [deviceId](const auto& item) { return item.second.claims.deviceId == deviceId; });
  }
}

std::size_t TokenAuthority::Cached() const {
  std::size_t total = 0;
  // Shards are locked one after another, so under load the sum is not a snapshot of a single
  // moment.
  for (const auto& shard : _shards) {
    std::lock_guard lock(shard->mutex);
    total += shard->entries.size();
  }
  return total;
}

}  // namespace server
