#pragma once
// The cloud-save requests, apart from HTTP plumbing: who may ask (the identity token), what a request
// must look like, and what is stored. Each call answers a status and a JSON body
// {"success", "errorCode", "message", "data"}; a rejected request never reaches the storage's write.
//
//   server::CloudService service(storage, publicKey);
//   auto answer = service.Upload(body, authorizationHeader);   // answer.status, answer.body
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "records/IdentityToken.h"
#include "server/Storage.h"

namespace server {

// errorCode values; the HTTP status says the class of failure, this says which one.
enum class ErrorCode : int {
  Ok = 0,
  MalformedRequest = 1,     // 400: not JSON, wrong member types, missing members
  NestingTooDeep = 2,       // 400
  MissingToken = 3,         // 401
  InvalidToken = 4,         // 401: unreadable or forged
  ExpiredToken = 5,         // 401
  WrongPlayer = 6,          // 401: a valid token of another player
  BodyTooLarge = 7,         // 413
  StorageUnavailable = 8,   // 503
  NotFound = 9,             // 404 / 405
  TooManyRequests = 10,     // 429: a quota; Retry-After says when to try again
};

struct Answer {
  int status = 200;
  std::string body;
  int retryAfter = 0;  // seconds; sent as Retry-After when set (429)
};

struct ServiceLimits {
  // Objects and arrays inside each other; an inventory needs 3.
  int maxNesting = 8;
  std::size_t maxUserIdLength = 128;
};

class CloudService {
 public:
  using Clock = std::function<std::int64_t()>;

  CloudService(IStorage& storage, platform::IdentityPublicKey publicKey, ServiceLimits limits = {},
               Clock now = &platform::UnixNow);

  // GET ?userId=...; userId is none when the query has no such key.
  Answer Download(const std::optional<std::string>& userId, std::string_view authorization) const;
  // POST {"userId", "override", "data"}.
  Answer Upload(std::string_view body, std::string_view authorization) const;

  static Answer Error(int status, ErrorCode code, std::string_view message);
  static Answer Ok(std::string_view message, const nlohmann::ordered_json& data);
  // The token of "Bearer <token>" (scheme in any case), or none.
  static std::optional<std::string_view> BearerToken(std::string_view authorization);
  // The deepest nesting of objects and arrays in JSON text (strings skipped), counted without parsing,
  // so a hostile body is refused before the parser's recursion sees it.
  static int NestingDepth(std::string_view text);

 private:
  std::optional<Answer> Authorize(const std::string& userId, std::string_view authorization) const;

  IStorage& _storage;
  platform::IdentityPublicKey _publicKey;
  ServiceLimits _limits;
  Clock _now;
};

}  // namespace server
