#pragma once
// How much telemetry one sender may send: a request rate per network address and per identity (a
// player or an anonymous install), each a bucket that refills steadily, and a cap on the rows one
// identity stores per UTC day. A refusal says how many seconds until a retry can succeed, which the
// front sends as 429 with Retry-After. Counts live in this process and are bounded in number: past
// maxTracked senders the ones that would be refused by nothing are forgotten first.
//
//   server::RequestQuota quota({.perMinute = 60});
//   if (int wait = quota.TakeAddress("203.0.113.9")) { /* 429, Retry-After: wait */ }
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

struct QuotaLimits {
  // Requests per minute per identity, also the burst it may send at once; an address may send
  // addressFactor times as many (several installs behind one address).
  double perMinute = 60;
  double addressFactor = 4;
  std::int64_t rowsPerDay = 20000;
  std::size_t maxTracked = 100000;
};

class RequestQuota {
 public:
  using Clock = std::function<double()>;  // Unix seconds

  explicit RequestQuota(QuotaLimits limits = {}, Clock now = {});

  // 0 when the request may go on (and is counted), else the seconds to wait.
  int TakeAddress(const std::string& address);
  // Counts one request of `rows` rows for the identity.
  int TakeIdentity(const std::string& identity, std::int64_t rows);

 private:
  struct Bucket {
    double tokens = 0;
    double at = 0;
  };
  struct Day {
    std::int64_t day = 0;
    std::int64_t rows = 0;
  };
  int Take(std::unordered_map<std::string, Bucket>& buckets, const std::string& key, double capacity, double now);
  void Forget(double now);

  QuotaLimits _limits;
  Clock _now;
  std::mutex _mutex;
  std::unordered_map<std::string, Bucket> _addresses;
  std::unordered_map<std::string, Bucket> _identities;
  std::unordered_map<std::string, Day> _days;
};

}  // namespace server
