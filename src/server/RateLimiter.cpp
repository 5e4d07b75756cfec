/*
 * Keeps one token bucket per key in a single map under one mutex, with the time passed in by the
 * caller. Take refills a bucket, stores the result and spends a token; Peek does the same sum on a
 * const bucket and stores nothing. Both hand a shortfall to Wait. The rule is not kept with the
 * bucket, so calls for one key should pass the same rule.
 */
#include "server/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace server {

// A clock that steps back counts as no time passed, so it takes no tokens away. A burst of 20 over
// 3600 seconds earns one token per 180 seconds.
double RateLimiter::Refilled(const Bucket& bucket, RateRule rule, std::int64_t now) {
  const double rate = static_cast<double>(rule.burst) / static_cast<double>(std::max<std::int64_t>(rule.per, 1));
  const double elapsed = static_cast<double>(std::max<std::int64_t>(now - bucket.at, 0));
  return std::min(static_cast<double>(rule.burst), bucket.tokens + elapsed * rate);
}

int RateLimiter::Wait(double tokens, RateRule rule) {
  const double rate = static_cast<double>(rule.burst) / static_cast<double>(std::max<std::int64_t>(rule.per, 1));
  return std::max(1, static_cast<int>(std::ceil((1.0 - tokens) / rate)));
}

int RateLimiter::Take(std::string_view key, RateRule rule, std::int64_t now) {
  // Must come before the refill: a burst of 0 makes the rate 0, and Wait would divide by it.
  if (rule.burst <= 0) return static_cast<int>(std::max<std::int64_t>(rule.per, 1));
  std::lock_guard lock(_mutex);
  auto it = _buckets.find(std::string(key));
  if (it == _buckets.end()) {
    if (_buckets.size() >= _maxKeys) {
      // Buckets refilled to the brim remember nothing worth keeping. Their rule is not stored, so an
      // hour (the longest window used) stands in for it.
      std::erase_if(_buckets, [now](const auto& item) { return now - item.second.at > 3600; });
      if (_buckets.size() >= _maxKeys) return 1;
    }
    it = _buckets.emplace(std::string(key), Bucket{static_cast<double>(rule.burst), now}).first;
  }
  Bucket& bucket = it->second;
  bucket.tokens = Refilled(bucket, rule, now);
  // Never moves back, or the same stretch of time would be credited twice.
  bucket.at = std::max(bucket.at, now);
  if (bucket.tokens < 1.0) return Wait(bucket.tokens, rule);
  bucket.tokens -= 1.0;
  return 0;
}

int RateLimiter::Peek(std::string_view key, RateRule rule, std::int64_t now) const {
  if (rule.burst <= 0) return static_cast<int>(std::max<std::int64_t>(rule.per, 1));
  std::lock_guard lock(_mutex);
  const auto it = _buckets.find(std::string(key));
  if (it == _buckets.end()) return 0;
  const double tokens = Refilled(it->second, rule, now);
  return tokens < 1.0 ? Wait(tokens, rule) : 0;
}

}  // namespace server
