#pragma once
// The cloud-save service's wire format: GET <base>/user_data/download?userId=<id> and
// POST <base>/user_data/upload, JSON bodies. An inventory travels as its fields plus "UpdatedAt" and
// "Version", without the "$type" member the record files carry.
#include <optional>
#include <string>
#include <string_view>

#include "records/JsonSchema.h"
#include "records/UserInventoryData.h"
#include "platform/Web.h"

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
std::string DownloadUrl(const std::string& baseUrl, std::string_view userId);
std::string UploadUrl(const std::string& baseUrl);

// Adds "Authorization: Bearer <token>" with the identity token for the player, when the sign-in can
// give one (Locator<platform::IIdentityTokens>); the service refuses requests without it.
void AddIdentity(platform::WebRequest& request, std::string_view userId);

// The account id is the only key to a player's cloud copy, so logs show just its end.
std::string MaskedId(std::string_view id);

}  // namespace game::cloud
