/*
 * Translates between the inventory record and the service's JSON, builds the request addresses and
 * handles the identity token that goes with a request. Parsing is strict about the body and the
 * inventory but lenient about the status members around them. For a request, ServiceBaseUrl comes
 * first, its result feeds DownloadUrl or UploadUrl, and a finished TokenCall supplies the token
 * for AddIdentity. After the answer, TokenWasRefused tells the caller whether a new token is worth
 * a retry.
 */
#include "services/cloud/UserDataProtocol.h"

#include "base/Locator.h"
#include "base/Log.h"
#include "records/JsonDataSerializer.h"
#include "platform/SignIn.h"
#include "platform/Web.h"
#include "services/DeploymentSettings.h"

namespace game::cloud {
namespace {

// Members that are "not read" by the client are taken when they have the expected type and ignored
// otherwise, so a service that changes them never costs a merge.
template <class T>
void ReadLoose(const Json& object, const char* name, T& out) {
  // A value of the wrong type leaves out as the caller set it: "errorCode": "5" is a string, so an
  // int stays at its default 0.
  auto it = object.find(name);
  if (it == object.end()) return;
  if constexpr (std::is_same_v<T, bool>) {
    if (it->is_boolean()) out = it->template get<bool>();
  } else if constexpr (std::is_same_v<T, int>) {
    if (it->is_number_integer()) out = it->template get<int>();
  } else {
    if (it->is_string()) out = it->template get<std::string>();
  }
}

std::optional<UserInventoryData> ReadData(const Json& object) {
  auto it = object.find("data");
  // A missing member and an explicit null both mean that no copy is stored. Any other value that
  // is not an object makes InventoryFromJson throw, so a damaged inventory is not mistaken for a
  // new account.
  if (it == object.end() || it->is_null()) return std::nullopt;
  return InventoryFromJson(*it);
}

Json ParseObject(const std::string& body) {
  Json json = ParseForeignJson(body);
  if (!json.is_object()) throw JsonReadError("the response is not a JSON object");
  return json;
}

}  // namespace

Json InventoryToJson(const UserInventoryData& inventory) {
  Json out = Json::object();
  inventory.WriteFields(out);
  out["UpdatedAt"] = inventory.UpdatedAt;
  out["Version"] = inventory.Version;
  return out;
}

UserInventoryData InventoryFromJson(const Json& object) {
  if (!object.is_object()) throw JsonReadError("data is not an inventory object");
  UserInventoryData inventory;
  JsonDataSerializer::ReadInto(object, inventory);
  return inventory;
}

// Once the body is an object, only data can still make this throw; odd success or errorCode values
// just keep their defaults.
DownloadUserDataResponse ParseDownloadResponse(const std::string& body) {
  const Json json = ParseObject(body);
  DownloadUserDataResponse response;
  ReadLoose(json, "success", response.success);
  ReadLoose(json, "errorCode", response.errorCode);
  response.data = ReadData(json);
  return response;
}

UploadUserDataResponse ParseUploadResponse(const std::string& body) {
  const Json json = ParseObject(body);
  UploadUserDataResponse response;
  ReadLoose(json, "success", response.success);
  ReadLoose(json, "errorCode", response.errorCode);
  ReadLoose(json, "message", response.message);
  response.data = ReadData(json);
  return response;
}

Json UploadRequestJson(const std::optional<std::string>& userId, bool override, const UserInventoryData& inventory) {
  Json out = Json::object();
  if (userId) {
    out["userId"] = *userId;
  } else {
    out["userId"] = nullptr;
  }
  out["override"] = override;
  out["data"] = InventoryToJson(inventory);
  return out;
}

std::optional<std::string> ServiceBaseUrl() {
  const auto* settings = base::Locator<DeploymentSettings>::Instance();
  // With no settings registered, a default-constructed DeploymentSettings goes through the same
  // checks.
  return ServiceBaseUrl(settings ? *settings : DeploymentSettings{});
}

std::optional<std::string> ServiceBaseUrl(const DeploymentSettings& settings) {
  // The paths appended later begin with "/", so every trailing slash is removed: a base ending in
  // "/api//" ends in "/api" afterwards.
  std::string base = settings.cloudSaveBaseUrl;
  while (!base.empty() && base.back() == '/') base.pop_back();
  // After a "?" or "#" an appended path would become part of the query or fragment, so such a base
  // is rejected.
  if (!platform::IsHttpUrl(base) || base.find_first_of("?#") != std::string::npos) {
    base::Log::Warning("[Server] No usable cloud-save address in the settings: '{0}'", base);
    return std::nullopt;
  }
  return base;
}

// The id is percent-encoded; a raw "&" or "#" in it would cut the parameter short.
std::string DownloadUrl(const std::string& baseUrl, std::string_view userId) {
  return baseUrl + kDownloadPath + "?userId=" + platform::UrlEncodeQueryValue(userId);
}

std::string UploadUrl(const std::string& baseUrl) { return baseUrl + kUploadPath; }

// With no token service or no user the call is done at once with an empty token, so a waiting
// routine cannot hang. Otherwise the callback holds its own share of the state and may answer
// after this TokenCall is gone. The token is stored before done is set, since done is what the
// waiter tests.
void TokenCall::Ask(std::string_view userId) {
  auto* tokens = base::Locator<platform::IIdentityTokens>::Instance();
  if (!tokens || userId.empty()) {
    state->done = true;
    return;
  }
  tokens->FreshIdentityToken(userId, [s = state](std::string token) {
    s->token = std::move(token);
    s->done = true;
  });
}

void AddIdentity(platform::WebRequest& request, const std::string& token) {
  if (token.empty()) {
    // Without any sign-in there is nobody to ask; with one, it could not vouch for this player.
    if (!base::Locator<platform::IIdentityTokens>::Instance()) return;
    base::Log::Warning("[Server] No access token for the signed-in player; the service will refuse the request");
    return;
  }
  request.headers.emplace_back("Authorization", "Bearer " + token);
}

// A 401 to a request sent without a token returns false, because asking again would not replace
// anything. Otherwise the token service hears of the refusal before the caller loops, so its next
// Ask comes after the report.
bool TokenWasRefused(const platform::WebResponse& response, const std::string& token) {
  if (response.status != 401 || token.empty()) return false;
  if (auto* tokens = base::Locator<platform::IIdentityTokens>::Instance()) tokens->TokenRefused(token);
  return true;
}

// Ids of up to eight characters are hidden completely, since four visible ones would give away
// half or more. The nine-character "player123" becomes "****r123".
std::string MaskedId(std::string_view id) {
  if (id.size() <= 8) return "****";
  return "****" + std::string(id.substr(id.size() - 4));
}

}  // namespace game::cloud
