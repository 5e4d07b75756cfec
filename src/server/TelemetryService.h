#pragma once
// The analytics and crash-report endpoints apart from HTTP: POST /analytics/events and
// POST /crash_reports take a batch {"items": [...], "installId"?} and store it whole. The sender is
// the player of a valid access token, or else the anonymous install id of the body; a request with
// neither, or with a token that does not verify, is refused. Anonymous batches have a budget per
// address and per install id.
//
//   server::TelemetryService telemetry(storage, tokens);
//   auto answer = telemetry.Receive(server::TelemetryStream::Analytics, body, authorization, address);
#include <cstdint>
#include <functional>
#include <string_view>

#include "server/CloudService.h"
#include "server/RateLimiter.h"
#include "server/Storage.h"

namespace server {

class RequestQuota;

struct TelemetryLimits {
  std::size_t maxItems = 500;
  std::size_t maxText = 2048;  // per name, parameter or value
  std::size_t maxInstallId = 64;
  // A game sends a batch a second at the busiest; a restart may send what it kept on disk.
  RateRule anonymousPerAddress{.burst = 240, .per = 60};
  RateRule anonymousPerInstall{.burst = 120, .per = 60};
};

class TelemetryService {
 public:
  using Clock = std::function<std::int64_t()>;  // microseconds

  TelemetryService(IStorage& storage, const TokenAuthority& tokens, TelemetryLimits limits = {},
                   ServiceLimits common = {}, Clock nowMicros = {});

  // address: the sender's, for the anonymous budget.
  Answer Receive(TelemetryStream stream, std::string_view body, std::string_view authorization,
                 std::string_view address = {}) const;
  // Each sender's requests and rows are counted against it; none: no limit but the batch's.
  void SetQuota(RequestQuota* quota) { _quota = quota; }

 private:
  IStorage& _storage;
  const TokenAuthority& _tokens;
  mutable RateLimiter _rates;
  TelemetryLimits _limits;
  ServiceLimits _common;
  Clock _nowMicros;
  RequestQuota* _quota = nullptr;
};

}  // namespace server
