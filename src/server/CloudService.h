#pragma once
// The cloud-save requests, apart from HTTP plumbing: who may ask (the access token), what a request
// must look like, and what is stored. Each call answers a status and a JSON body
// {"success", "errorCode", "message", "data"}; a rejected request never reaches the storage's write.
//
//   server::CloudService service(storage, tokens);   // tokens: TokenAuthority
//   auto answer = service.Upload(body, authorizationHeader);   // answer.status, answer.body
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "server/Storage.h"
#include "server/TokenAuthority.h"

namespace server {

// errorCode values; the HTTP status says the class of failure, this says which one.
enum class ErrorCode : int {
  Ok = 0,
  MalformedRequest = 1,    // 400: not JSON, wrong member types, missing members
  NestingTooDeep = 2,      // 400
  MissingToken = 3,        // 401
  InvalidToken = 4,        // 401: unreadable or forged
  ExpiredToken = 5,        // 401
  WrongPlayer = 6,         // 401: a valid token of another player
  BodyTooLarge = 7,        // 413
  StorageUnavailable = 8,  // 503
  NotFound = 9,            // 404 / 405
  RateLimited = 10,        // 429: a rate limit or quota; Retry-After says when to try again
  UnknownDevice = 11,      // 401: a device secret that is unknown or signed out
  InvalidCode = 12,        // 400: a link code that is unknown, used or expired
};

struct Answer {
  int status = 200;
  std::string body;
  int retryAfterSeconds = 0;  // sent as Retry-After when set (429)
};

struct ServiceLimits {
  // Objects and arrays inside each other; an inventory needs 3.
  int maxNesting = 8;
  std::size_t maxUserIdLength = 128;
};

class CloudService {
 public:
  CloudService(IStorage& storage, const TokenAuthority& tokens, ServiceLimits limits = {});
  ~CloudService();
  CloudService(const CloudService&) = delete;
  CloudService& operator=(const CloudService&) = delete;

  // The storage answers reads without waiting on a network (a caller may run them on an I/O thread).
  bool QuickReads() const { return _storage.QuickReads(); }
  // Checking this Authorization header would wait on a networked storage (a device look-up), so the
  // caller had better not make the check on an I/O thread.
  bool AuthenticationWaits(std::string_view authorization) const;

  // GET ?userId=...; userId is none when the query has no such key.
  Answer Download(const std::optional<std::string>& userId, std::string_view authorization) const;
  // The same without waiting for the read: `answered` gets the answer, here when it is refused, otherwise
  // on the storage's reader (where it QueuesReads).
  using Answered = std::function<void(Answer)>;
  void DownloadQueued(const std::optional<std::string>& userId, std::string_view authorization,
                      Answered answered) const;
  bool QueuesReads() const { return _storage.QueuesReads(); }
  // POST {"userId", "override", "data"}.
  Answer Upload(std::string_view body, std::string_view authorization) const;
  // The same without waiting for the write: `answered` gets the answer, on this thread when the upload
  // is refused, otherwise wherever the storage finishes (its writer, where it QueuesUpdates).
  void UploadQueued(std::string_view body, std::string_view authorization, Answered answered) const;
  bool QueuesUpdates() const { return _storage.QueuesUpdates(); }

  static Answer Error(int status, ErrorCode code, std::string_view message);
  static Answer TooMany(int retryAfterSeconds);
  // The verified token of the header, or the 401 (503 when the devices cannot be looked up) to answer.
  static std::variant<VerifiedToken, Answer> Authenticate(const TokenAuthority& tokens, std::string_view authorization);
  static Answer Ok(std::string_view message, const nlohmann::ordered_json& data);
  // The token of "Bearer <token>" (scheme in any case), or none.
  static std::optional<std::string_view> BearerToken(std::string_view authorization);
  // The deepest nesting of objects and arrays in JSON text (strings skipped), counted without parsing,
  // so a hostile body is refused before the parser's recursion sees it.
  static int NestingDepth(std::string_view text);

 private:
  std::optional<Answer> Authorize(const std::string& userId, std::string_view authorization) const;
  // The refusal of a download before anything is read, if any; then its answer from what was read.
  std::optional<Answer> CheckDownload(const std::optional<std::string>& userId, std::string_view authorization) const;
  Answer DownloadAnswer(const std::string& userId, std::optional<StoredInventory> stored,
                        const std::exception_ptr& error) const;
  struct PreparedUpload;
  std::variant<std::shared_ptr<PreparedUpload>, Answer> PrepareUpload(std::string_view body,
                                                                      std::string_view authorization) const;
  static IStorage::Change UploadChange(const std::shared_ptr<PreparedUpload>& prepared);
  Answer UploadAnswer(const PreparedUpload& prepared, const std::optional<StoredInventory>& stored,
                      const std::exception_ptr& error) const;

  IStorage& _storage;
  const TokenAuthority& _tokens;
  ServiceLimits _limits;
  // Each player's last download answer, kept with the stored text it was made from (AnswerCache).
  class AnswerCache;
  std::unique_ptr<AnswerCache> _answers;
};

}  // namespace server
