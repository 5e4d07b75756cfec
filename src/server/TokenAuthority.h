#pragma once
// Issues and checks access tokens for the endpoints. A checked token is remembered (a bounded cache), so
// a device's requests pay for the signature once per token rather than once per request; what is
// remembered is re-checked against the devices table now and then, so a device signed out on another
// server process loses its tokens within `recheckSeconds` (at once on this process: Forget).
//
//   server::TokenAuthority tokens(server::KeyRing::Load(dataDir), &storage);
//   std::string token = tokens.Issue(playerId, deviceId);
//   auto check = tokens.Verify(token);   // check.check, check.claims.playerId
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/AccessToken.h"
#include "server/SigningKeys.h"
#include "server/Storage.h"

namespace server {

struct TokenOptions {
  std::int64_t lifetimeSeconds = 15 * 60;
  // Tokens lived this long at most under any earlier setting; longer-lived ones are refused.
  std::int64_t maxLifetimeSeconds = 60 * 60;
  std::size_t cacheEntries = 100000;
  std::int64_t recheckSeconds = 30;
};

class TokenAuthority {
 public:
  using Clock = std::function<std::int64_t()>;

  // storage: where devices are looked up; none checks signature and times only.
  TokenAuthority(KeyRing keys, IStorage* storage, TokenOptions options = {}, Clock now = &UnixNow);

  std::string Issue(std::string_view playerId, std::string_view deviceId) const;
  VerifiedToken Verify(std::string_view token) const;
  // Verify would ask the storage about the token's device (it is not remembered, or not checked
  // lately); false when it answers from memory alone.
  bool WouldCheckDevice(std::string_view token) const;
  // The device was revoked: its remembered tokens go now.
  void Forget(std::string_view deviceId) const;

  std::int64_t Lifetime() const { return _options.lifetimeSeconds; }
  std::int64_t Now() const { return _now(); }
  // For tests and the load benchmark.
  std::size_t SignatureChecks() const { return _signatureChecks; }
  std::size_t Cached() const;

 private:
  struct Entry {
    TokenClaims claims;
    std::int64_t checkedAt = 0;
  };
  // The device still belongs to the player and may sign in.
  TokenCheck CheckDevice(const TokenClaims& claims) const;

  // Looked up by the request's own text, without a copy.
  struct TokenHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view token) const { return std::hash<std::string_view>{}(token); }
  };
  // The cache is split by token, so the workers checking tokens at once rarely wait for each other.
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, Entry, TokenHash, std::equal_to<>> entries;
  };
  Shard& ShardOf(std::string_view token) const;

  KeyRing _keys;
  IStorage* _storage;
  TokenOptions _options;
  Clock _now;
  std::size_t _perShard = 0;
  std::vector<std::unique_ptr<Shard>> _shards;
  mutable std::atomic<std::size_t> _signatureChecks{0};
};

}  // namespace server
