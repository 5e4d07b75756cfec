#pragma once
// The cloud-save service's wire format: GET <base>/user_data/download?userId=<id> and
// POST <base>/user_data/upload, JSON bodies. An inventory travels as its fields plus "UpdatedAt" and
// "Version", without the "$type" member the record files carry.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "records/JsonSchema.h"
#include "records/UserInventoryData.h"
#include "engine/Routine.h"
#include "platform/Web.h"

namespace game {
struct DeploymentSettings;
}

namespace game::cloud {

inline constexpr const char* kDownloadPath = "/user_data/download";
inline constexpr const char* kUploadPath = "/user_data/upload";
inline constexpr double kDownloadTimeoutSeconds = 10.0;

struct DownloadUserDataResponse {
  bool success = false;
  int errorCode = 0;
  // The stored inventory of the account; none when the service knows no such account.
  std::optional<UserInventoryData> data;
};

struct UploadUserDataResponse {
  bool success = false;
  int errorCode = 0;
  std::string message;
  std::optional<UserInventoryData> data;
};

Json InventoryToJson(const UserInventoryData& inventory);
// A fresh record with the object's members read over its defaults; unknown members are ignored.
// Throws JsonReadError for anything that is not an inventory object.
UserInventoryData InventoryFromJson(const Json& object);

// Throw JsonReadError on a body that is not a response object (malformed, or nested deeper than
// base::kMaxJsonDepth).
DownloadUserDataResponse ParseDownloadResponse(const std::string& body);
UploadUserDataResponse ParseUploadResponse(const std::string& body);

// {"userId": id or null, "override": ..., "data": inventory}, members in that order.
Json UploadRequestJson(const std::optional<std::string>& userId, bool override, const UserInventoryData& inventory);

// The service address from the deployment settings, without a trailing "/"; none (and a warning) when
// it is not an http(s) address that a path can be appended to.
std::optional<std::string> ServiceBaseUrl();
std::optional<std::string> ServiceBaseUrl(const DeploymentSettings& settings);
std::string DownloadUrl(const std::string& baseUrl, std::string_view userId);
std::string UploadUrl(const std::string& baseUrl);

// A current access token for the player from the sign-in (Locator<platform::IIdentityTokens>), fetched
// first when need be; a routine waits for it as for a web call. Empty when the player cannot be proved.
struct TokenCall {
  struct State {
    bool done = false;
    std::string token;
  };
  std::shared_ptr<State> state = std::make_shared<State>();

  void Ask(std::string_view userId);
  engine::WaitUntil Wait() const {
    return engine::WaitUntil{[s = state.get()] { return s->done; }};
  }
  bool Done() const { return state->done; }
  const std::string& Token() const { return state->token; }
};

// Adds "Authorization: Bearer <token>"; without a token nothing (the service refuses such requests).
void AddIdentity(platform::WebRequest& request, const std::string& token);
// The service refused the token as expired or revoked: the sign-in is told, so a retry gets another.
bool TokenWasRefused(const platform::WebResponse& response, const std::string& token);

// A proxy answering for a server that went away, or a server out of disk: the same request may
// succeed a moment later (an upload replaces the whole record, so sending it twice is harmless).
inline bool ServerWasUnavailable(const platform::WebResponse& response) {
  return response.status == 502 || response.status == 503 || response.status == 504;
}

// The account id is the only key to a player's cloud copy, so logs show just its end.
std::string MaskedId(std::string_view id);

}  // namespace game::cloud
