#pragma once
// The analytics and crash-report endpoints apart from HTTP: POST /analytics/events and
// POST /crash_reports take a batch {"items": [...], "installId"?} and store it whole. The sender is
// the player of a valid bearer token, or else the anonymous install id of the body; a request with
// neither, or with a token that does not verify, is refused.
//
//   server::TelemetryService telemetry(storage, publicKey);
//   auto answer = telemetry.Receive(server::TelemetryStream::Analytics, body, authorization);
#include <cstdint>
#include <functional>
#include <string_view>

#include "records/IdentityToken.h"
#include "server/CloudService.h"
#include "server/Storage.h"

namespace server {

class RequestQuota;

struct TelemetryLimits {
  std::size_t maxItems = 500;
  std::size_t maxText = 2048;   // per name, parameter or value
  std::size_t maxInstallId = 64;
};

class TelemetryService {
 public:
  using Clock = std::function<std::int64_t()>;  // microseconds

  TelemetryService(IStorage& storage, platform::IdentityPublicKey publicKey, TelemetryLimits limits = {},
                   ServiceLimits common = {}, Clock nowMicros = {});

  Answer Receive(TelemetryStream stream, std::string_view body, std::string_view authorization) const;
  // Each sender's requests and rows are counted against it; none: no limit but the batch's.
  void SetQuota(RequestQuota* quota) { _quota = quota; }

 private:
  IStorage& _storage;
  platform::IdentityPublicKey _publicKey;
  TelemetryLimits _limits;
  ServiceLimits _common;
  Clock _nowMicros;
  RequestQuota* _quota = nullptr;
};

}  // namespace server
