/*
 * Each public call locks the mutex, reads the clock once, lets Forget trim the maps and then
 * spends from token buckets. No timer refills them: a bucket is topped up from the time since its
 * last use. An address needs only a token, while an identity must also fit its rows into a count
 * kept per UTC day. The private helpers take no lock, so their caller must hold it.
 */
#include "server/Quota.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace server {
namespace {

constexpr double kDay = 86400;

double SystemSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

RequestQuota::RequestQuota(QuotaLimits limits, Clock now)
    : _limits(limits), _now(now ? std::move(now) : Clock(&SystemSeconds)) {}

int RequestQuota::Take(std::unordered_map<std::string, Bucket>& buckets, const std::string& key, double capacity,
                       double now) {
  const double perSecond = capacity / 60;
  auto [it, added] = buckets.try_emplace(key, Bucket{capacity, now});
  Bucket& b = it->second;
  b.tokens = std::min(capacity, b.tokens + (now - b.at) * perSecond);
  b.at = now;
  if (b.tokens >= 1) {
    b.tokens -= 1;
    return 0;
  }
  // The wait is the missing part of a token over the refill rate: with capacity 6, 0.1 tokens come
  // per second, so 0.25 tokens give 0.75 / 0.1 = 7.5, rounded up to 8.
  return std::max(1, static_cast<int>(std::ceil((1 - b.tokens) / perSecond)));
}

void RequestQuota::Forget(double now) {
  if (_addresses.size() + _identities.size() + _days.size() <= _limits.maxTracked) return;
  const auto day = static_cast<std::int64_t>(now / kDay);
  auto full = [&](double capacity) {
    // Dropping a refilled bucket loses nothing, since Take would create the same full one again.
    // The captures are copies because this lambda outlives the capacity parameter.
    return [=](const auto& entry) { return entry.second.tokens + (now - entry.second.at) * capacity / 60 >= capacity; };
  };
  std::erase_if(_addresses, full(_limits.perMinute * _limits.addressFactor));
  std::erase_if(_identities, full(_limits.perMinute));
  std::erase_if(_days, [&](const auto& entry) { return entry.second.day != day; });
  // Still too many: a flood of distinct senders. Forgetting forgives them, which is better than
  // growing without end.
  if (_addresses.size() + _identities.size() + _days.size() > _limits.maxTracked) {
    _addresses.clear();
    _identities.clear();
    _days.clear();
  }
}

int RequestQuota::TakeAddress(const std::string& address) {
  std::lock_guard lock(_mutex);
  const double now = _now();
  Forget(now);
  return Take(_addresses, address, _limits.perMinute * _limits.addressFactor, now);
}

int RequestQuota::TakeIdentity(const std::string& identity, std::int64_t rows) {
  std::lock_guard lock(_mutex);
  const double now = _now();
  Forget(now);
  const auto today = static_cast<std::int64_t>(now / kDay);
  Day& day = _days[identity];
  if (day.day != today) day = Day{today, 0};
  if (day.rows + rows > _limits.rowsPerDay) {
    return std::max(1, static_cast<int>(std::ceil(static_cast<double>(today + 1) * kDay - now)));
  }
  // The row cap is tested before this so that a refusal for rows spends no token, and the rows are
  // added only once the token is granted.
  if (const int wait = Take(_identities, identity, _limits.perMinute, now)) return wait;
  day.rows += rows;
  return 0;
}

}  // namespace server
