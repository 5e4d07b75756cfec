#pragma once
// Per-key request budgets (a token bucket each: `burst` requests at once, refilled evenly over `per`),
// for the endpoints an abuser would hammer: keys name the action and who asks ("create:addr:1.2.3.4").
// The number of keys is bounded: when full, the buckets that are full again are dropped first, and a
// new key beyond that is refused rather than let through. Thread-safe.
//
//   server::RateLimiter limits;
//   if (int wait = limits.Take("create:addr:" + address, {.burst = 20, .per = 3600}, now)) -> 429, Retry-After: wait
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace server {

struct RateRule {
  int burst = 10;
  std::int64_t per = 60;  // seconds to refill the whole burst
};

class RateLimiter {
 public:
  explicit RateLimiter(std::size_t maxKeys = 200000) : _maxKeys(maxKeys) {}

  // 0 when the request may go ahead (and is counted); otherwise whole seconds until it may.
  int Take(std::string_view key, RateRule rule, std::int64_t now);
  // Like Take, without counting: whether a Take now would be refused.
  int Peek(std::string_view key, RateRule rule, std::int64_t now) const;

 private:
  struct Bucket {
    double tokens = 0;
    std::int64_t at = 0;
  };
  static double Refilled(const Bucket& bucket, RateRule rule, std::int64_t now);
  static int Wait(double tokens, RateRule rule);

  std::size_t _maxKeys;
  mutable std::mutex _mutex;
  std::unordered_map<std::string, Bucket> _buckets;
};

}  // namespace server
