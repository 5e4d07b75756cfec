// The server's handlers on a real SQLite file: cloud save, telemetry and accounts, each with no token,
// a forged one or a good one, over any body or query.
#include <exception>
#include <memory>

#include <nlohmann/json.hpp>

#include "FuzzCommon.h"
#include "server/AccountService.h"
#include "server/CloudService.h"
#include "server/HttpServer.h"
#include "server/Storage.h"
#include "server/TelemetryService.h"
#include "server/TokenAuthority.h"

namespace {

struct Services {
  std::unique_ptr<server::IStorage> storage = server::OpenStorage(fuzz::Scratch() / "db", "", 2);
  server::TokenAuthority tokens{server::KeyRing::FromKeys({server::SigningKey::Generate(0)}), storage.get()};
  server::CloudService cloud{*storage, tokens};
  server::TelemetryService telemetry{*storage, tokens};
  server::AccountService accounts{*storage, tokens};
  std::size_t devices = 0;

  // A device of its own for each use, so signing out or deleting one leaves the others good.
  std::string GoodToken(const std::string& player) {
    const std::string device = "fuzz-device-" + std::to_string(++devices);
    storage->AddDevice({.deviceId = device, .playerId = player, .secretHash = "-", .createdAt = 0, .revokedAt = 0});
    return "Bearer " + tokens.Issue(player, device);
  }
};

Services& Get() {
  static Services services;
  return services;
}

void CheckAnswer(const server::Answer& answer) {
  FUZZ_CHECK(answer.status >= 200 && answer.status < 600);
  const auto body = nlohmann::json::parse(answer.body, nullptr, false);
  FUZZ_CHECK(body.is_object() && body.contains("success") && body["success"].is_boolean());
  FUZZ_CHECK(body["success"].get<bool>() == (answer.status == 200));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  Get();
  return 0;
}

// First byte: the endpoint (low bits) and the token (next bits); the rest is the body, or the query.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Services& s = Get();
  const std::string_view body = fuzz::Text(data + 1, size - 1);
  const std::string player = "fuzz-player";
  std::string authorization;
  switch ((data[0] >> 4) % 4) {
    case 0: break;
    case 1: authorization = "Bearer t2.x.eyJzdWIiOiJmdXp6LXBsYXllciJ9.AAAA"; break;
    case 2: authorization = s.GoodToken(player); break;
    default: authorization = std::string(body.substr(0, 200)); break;
  }
  server::Answer answer;
  switch (data[0] % 10) {
    case 0: {
      server::HttpRequest request;
      request.query = std::string(body);
      answer = s.cloud.Download(request.Param("userId"), authorization);
      break;
    }
    case 1: answer = s.cloud.Upload(body, authorization); break;
    case 2: answer = s.telemetry.Receive(server::TelemetryStream::Analytics, body, authorization, "10.0.0.1"); break;
    case 3: answer = s.telemetry.Receive(server::TelemetryStream::CrashReports, body, authorization, "10.0.0.2"); break;
    case 4: answer = s.accounts.Create(body, "10.0.0.3"); break;
    case 5: answer = s.accounts.Token(body, "10.0.0.4"); break;
    case 6: answer = s.accounts.LinkCode(authorization, "10.0.0.5"); break;
    case 7: answer = s.accounts.Link(body, "10.0.0.6"); break;
    case 8: answer = s.accounts.SignOut(authorization); break;
    default: answer = s.accounts.Delete(authorization); break;
  }
  CheckAnswer(answer);
  return 0;
}
