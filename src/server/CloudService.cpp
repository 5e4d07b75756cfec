/*
 * Checks cloud-save downloads and uploads against their access token, reads or changes the
 * player's stored inventory text, and turns the result into a status and JSON body. Each operation
 * has a waiting and a queued form built from the same steps: checks before the storage is touched,
 * the storage call, then one function that makes the answer from the stored text or the caught
 * exception. An upload gives the storage a change function, which picks between writing and
 * merging from the current copy. Both operations fill one answer cache, from which downloads are
 * served.
 */
#include "server/CloudService.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <unordered_map>

#include "base/Log.h"
#include "records/JsonDataSerializer.h"
#include "records/JsonSchema.h"
#include "records/UserInventoryData.h"

namespace server {
namespace {

using game::Json;

// Stored text and download data both come from here. UploadAnswer relies on that: it puts the
// stored text into an answer without reading it back through the record.
Json ToWire(const game::UserInventoryData& inventory) {
  Json out = Json::object();
  inventory.WriteFields(out);
  out["UpdatedAt"] = inventory.UpdatedAt;
  out["Version"] = inventory.Version;
  return out;
}

// The game's own reader: unknown members ignored, absent ones at their defaults, wrong types refused.
game::UserInventoryData FromWire(const Json& object) {
  // An upload's data was already checked to be an object, so this matters for stored text, which
  // may parse as JSON and still be an array or a number.
  if (!object.is_object()) throw game::JsonReadError("data is not an inventory object");
  game::UserInventoryData inventory;
  game::JsonDataSerializer::ReadInto(object, inventory);
  return inventory;
}

Answer OkAnswer(std::string_view message, const Json& data) {
  Json body = Json::object();
  body["success"] = true;
  body["errorCode"] = static_cast<int>(ErrorCode::Ok);
  body["message"] = message;
  body["data"] = data;
  return {200, body.dump()};
}

// The same answer as OkAnswer for data that is already JSON text of our own making, without
// parsing it back into a tree only to write it out again.
Answer OkAnswerText(std::string_view message, std::string_view dataText) {
  // Dumping the message as a JSON value adds the quotes and escapes. dataText gets no such
  // treatment, so it must be one complete JSON value or the whole body is broken.
  const std::string quoted = Json(message).dump();
  std::string body;
  // The fixed pieces, with the one-digit code 0, come to 49 characters, so 64 covers them and the
  // appends below need no second allocation.
  body.reserve(dataText.size() + quoted.size() + 64);
  body += R"({"success":true,"errorCode":)";
  body += std::to_string(static_cast<int>(ErrorCode::Ok));
  body += R"(,"message":)";
  body += quoted;
  body += R"(,"data":)";
  body += dataText;
  body += '}';
  return {200, std::move(body)};
}

// The result is a view into the header text and is valid only as long as that text. "bearer  abc "
// gives "abc".
std::optional<std::string_view> Bearer(std::string_view authorization) {
  constexpr std::string_view kScheme = "Bearer ";
  if (authorization.size() <= kScheme.size()) return std::nullopt;
  // The scheme name is case-insensitive.
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    // Through unsigned char because tolower is undefined for the negative values a plain char can
    // hold.
    if (std::tolower(static_cast<unsigned char>(authorization[i])) !=
        std::tolower(static_cast<unsigned char>(kScheme[i])))
      return std::nullopt;
  }
  std::string_view token = authorization.substr(kScheme.size());
  while (!token.empty() && token.front() == ' ') token.remove_prefix(1);
  while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
  // A header of the scheme and nothing but spaces passes the length check above and ends here, as
  // if no token had been sent.
  if (token.empty()) return std::nullopt;
  return token;
}

}  // namespace

// Download answers by player. An entry serves only while the stored text is byte for byte the one it
// was made from, so a write by another server process, or an erase, is never answered stale; what it
// saves is parsing the record and writing it out again. Bounded by bytes; past the bound an arbitrary
// entry of the shard goes.
class CloudService::AnswerCache {
 public:
  static constexpr std::size_t kShards = 16;
  // 4 MiB in each of 16 shards bounds the cache at 64 MiB of text. Only the strings are counted,
  // not the map's own overhead.
  static constexpr std::size_t kBytesPerShard = 4 * 1024 * 1024;

  // The answer is copied out while the lock is held, since another thread may replace or evict the
  // entry as soon as it is released.
  std::optional<std::string> Find(const std::string& userId, std::string_view stored) {
    Shard& shard = ShardOf(userId);
    std::lock_guard lock(shard.mutex);
    const auto it = shard.entries.find(userId);
    if (it == shard.entries.end() || it->second.stored != stored) return std::nullopt;
    return it->second.answer;
  }

  void Put(const std::string& userId, std::string stored, std::string answer) {
    // Taken before the strings are moved into the entry below, after which their sizes would be
    // lost.
    const std::size_t size = userId.size() + stored.size() + answer.size();
    // Texts over 1 MiB together are not kept. An older entry of the player may then stay, but Find
    // ignores it once the stored text differs.
    if (size > kBytesPerShard / 4) return;
    Shard& shard = ShardOf(userId);
    std::lock_guard lock(shard.mutex);
    auto [it, added] = shard.entries.try_emplace(userId);
    // Takes the old entry out of the count before its strings are overwritten. With a 10-byte id,
    // replacing 100 + 150 bytes by 120 + 170 takes off 260 and then adds 300.
    if (!added) shard.bytes -= userId.size() + it->second.stored.size() + it->second.answer.size();
    it->second.stored = std::move(stored);
    it->second.answer = std::move(answer);
    shard.bytes += size;
    while (shard.bytes > kBytesPerShard) {
      auto victim = shard.entries.begin();
      // The entry just written is spared. It holds at most a quarter of the bound, so while the
      // shard is over the bound there is another entry and this step cannot reach the end.
      if (victim == it) ++victim;
      shard.bytes -= victim->first.size() + victim->second.stored.size() + victim->second.answer.size();
      shard.entries.erase(victim);
    }
  }

 private:
  struct Entry {
    std::string stored;
    std::string answer;
  };
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, Entry> entries;
    std::size_t bytes = 0;
  };
  // The same id gives the same shard, so that shard's mutex alone guards the player's entry, and
  // requests for players in other shards do not wait on it.
  Shard& ShardOf(const std::string& userId) { return _shards[std::hash<std::string>{}(userId) % kShards]; }

  std::array<Shard, kShards> _shards;
};

Answer CloudService::Ok(std::string_view message, const Json& data) { return OkAnswer(message, data); }

std::optional<std::string_view> CloudService::BearerToken(std::string_view authorization) {
  return Bearer(authorization);
}

// Storage and tokens are held by reference and must outlive the service. The limits are copied.
CloudService::CloudService(IStorage& storage, const TokenAuthority& tokens, ServiceLimits limits)
    : _storage(storage), _tokens(tokens), _limits(limits), _answers(std::make_unique<AnswerCache>()) {}

// Defined here, where AnswerCache is a complete type; the header only declares it, and unique_ptr
// cannot delete an incomplete one.
CloudService::~CloudService() = default;

Answer CloudService::TooMany(int retryAfterSeconds) {
  Answer answer = Error(429, ErrorCode::RateLimited, "too many requests, try again later");
  answer.retryAfterSeconds = retryAfterSeconds;
  return answer;
}

// Only a Valid check returns the token, so a caller that finds a VerifiedToken in the result may
// use its claims without looking at the check again.
std::variant<VerifiedToken, Answer> CloudService::Authenticate(const TokenAuthority& tokens,
                                                               std::string_view authorization) {
  const auto token = BearerToken(authorization);
  if (!token) return Error(401, ErrorCode::MissingToken, "sign-in required: no bearer token");
  VerifiedToken verified = tokens.Verify(*token);
  switch (verified.check) {
    case TokenCheck::Valid: return verified;
    case TokenCheck::Expired: return Error(401, ErrorCode::ExpiredToken, "the access token has expired");
    // The token could not be judged, so this is a 503 to retry and not a 401, which would tell the
    // client to sign in again.
    case TokenCheck::Unavailable:
      return Error(503, ErrorCode::StorageUnavailable, "storage unavailable, try again later");
    case TokenCheck::Revoked: return Error(401, ErrorCode::InvalidToken, "the device was signed out");
    case TokenCheck::Malformed:
    case TokenCheck::BadSignature: break;
  }
  return Error(401, ErrorCode::InvalidToken, "the access token is not valid");
}

Answer CloudService::Error(int status, ErrorCode code, std::string_view message) {
  Json body = Json::object();
  body["success"] = false;
  body["errorCode"] = static_cast<int>(code);
  body["message"] = message;
  body["data"] = nullptr;
  return {status, body.dump()};
}

// Brackets are counted but not matched; malformed text is left to the parser. {"a":[1,{"b":"]"}]}
// gives 3: the object, the array and the inner object, while the bracket inside the string is
// skipped.
int CloudService::NestingDepth(std::string_view text) {
  int depth = 0;
  int deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      deepest = std::max(deepest, ++depth);
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return deepest;
}

bool CloudService::AuthenticationWaits(std::string_view authorization) const {
  if (_storage.QuickReads()) return false;
  const auto token = BearerToken(authorization);
  // Without a token there is nothing to look up: the request is refused at once, on whatever
  // thread it is.
  return token && _tokens.WouldCheckDevice(*token);
}

// None means the request may go on. The player is compared only after the token has proved valid.
std::optional<Answer> CloudService::Authorize(const std::string& userId, std::string_view authorization) const {
  auto checked = Authenticate(_tokens, authorization);
  if (auto* refused = std::get_if<Answer>(&checked)) return *refused;
  if (std::get<VerifiedToken>(checked).claims.playerId != userId) {
    return Error(401, ErrorCode::WrongPlayer, "the access token belongs to another player");
  }
  return std::nullopt;
}

// The cheap checks on the id come before the token is verified, and a pass guarantees the callers
// that userId holds a value. The length is in bytes: by default 128 pass and 129 are refused.
std::optional<Answer> CloudService::CheckDownload(const std::optional<std::string>& userId,
                                                  std::string_view authorization) const {
  if (!userId || userId->empty()) return Error(400, ErrorCode::MalformedRequest, "userId is missing");
  if (userId->size() > _limits.maxUserIdLength) return Error(400, ErrorCode::MalformedRequest, "userId is too long");
  return Authorize(*userId, authorization);
}

// Takes either what was read or the exception that stopped the read. Rethrowing it inside the try
// lets both forms of download share the same handlers, which log the detail and send the client a
// general message.
Answer CloudService::DownloadAnswer(const std::string& userId, std::optional<StoredInventory> stored,
                                    const std::exception_ptr& error) const {
  try {
    if (error) std::rethrow_exception(error);
    // A player who has saved nothing yet gets a 200 with null data, not an error.
    if (!stored) return Ok("no stored data", nullptr);
    if (auto known = _answers->Find(userId, stored->json)) return {200, std::move(*known)};
    // Reading the text back through the record keeps the answer to the members the game knows even if
    // an older server wrote more.
    Answer answer = OkAnswerText("stored data", ToWire(FromWire(Json::parse(stored->json))).dump());
    // The stored text is moved away here, so this must stay after its last use. The body is
    // copied, as it is also returned.
    _answers->Put(userId, std::move(stored->json), answer.body);
    return answer;
  } catch (const StorageError& e) {
    base::Log::Error("[Server] Storage failed on download: {0}", e.what());
    return Error(503, ErrorCode::StorageUnavailable, "storage unavailable, try again later");
  } catch (const std::exception& e) {
    base::Log::Error("[Server] Unreadable stored record: {0}", e.what());
    return Error(503, ErrorCode::StorageUnavailable, "stored record unreadable");
  }
}

Answer CloudService::Download(const std::optional<std::string>& userId, std::string_view authorization) const {
  if (auto refused = CheckDownload(userId, authorization)) return std::move(*refused);
  std::optional<StoredInventory> stored;
  std::exception_ptr error;
  try {
    stored = _storage.Load(*userId);
  } catch (...) {
    error = std::current_exception();
  }
  return DownloadAnswer(*userId, std::move(stored), error);
}

void CloudService::DownloadQueued(const std::optional<std::string>& userId, std::string_view authorization,
                                  Answered answered) const {
  if (auto refused = CheckDownload(userId, authorization)) return answered(std::move(*refused));
  // The id is copied into the callback because the caller's string may be gone when the read
  // finishes. The service itself is held by pointer and must outlive its queued reads.
  _storage.LoadQueued(*userId, [this, userId = *userId, answered = std::move(answered)](
                                   std::optional<StoredInventory> stored, std::exception_ptr error) {
    answered(DownloadAnswer(userId, std::move(stored), error));
  });
}

// An upload that passed every check, on its way to the storage.
struct CloudService::PreparedUpload {
  std::string userId;
  bool replace = false;
  // Read by the change on the storage's side when it does not replace, so it must not be altered
  // after the upload is handed over.
  game::UserInventoryData incoming;
  std::string replacement;  // the stored text when replacing
  bool merged = false;      // set by the change, on the storage's writer
};

// Does everything that needs no stored copy, and returns either the refusal or an upload ready for
// the storage. It is shared so that a queued write can keep it after the call returns.
std::variant<std::shared_ptr<CloudService::PreparedUpload>, Answer> CloudService::PrepareUpload(
    std::string_view body, std::string_view authorization) const {
  // Must come before the parse, which is what the limit protects.
  if (NestingDepth(body) > _limits.maxNesting) return Error(400, ErrorCode::NestingTooDeep, "JSON nested too deeply");
  // With exceptions off, bad JSON gives a discarded value, which the next line turns into a 400.
  Json request = Json::parse(body, nullptr, false);
  if (request.is_discarded() || !request.is_object()) {
    return Error(400, ErrorCode::MalformedRequest, "the body is not a JSON object");
  }
  const auto userIt = request.find("userId");
  if (userIt == request.end() || !userIt->is_string() || userIt->get_ref<const std::string&>().empty()) {
    return Error(400, ErrorCode::MalformedRequest, "userId must be a non-empty string");
  }
  auto prepared = std::make_shared<PreparedUpload>();
  prepared->userId = userIt->get<std::string>();
  if (prepared->userId.size() > _limits.maxUserIdLength) {
    return Error(400, ErrorCode::MalformedRequest, "userId is too long");
  }
  // The id has to be read from the body before the token can be compared with it. The rest of the
  // upload is examined only for the player it belongs to.
  if (auto refused = Authorize(prepared->userId, authorization)) return *refused;

  const auto overrideIt = request.find("override");
  if (overrideIt == request.end() || !overrideIt->is_boolean()) {
    return Error(400, ErrorCode::MalformedRequest, "override must be true or false");
  }
  prepared->replace = overrideIt->get<bool>();
  const auto dataIt = request.find("data");
  if (dataIt == request.end() || !dataIt->is_object()) {
    return Error(400, ErrorCode::MalformedRequest, "data must be an inventory object");
  }
  try {
    prepared->incoming = FromWire(*dataIt);
  } catch (const std::exception& e) {
    return Error(400, ErrorCode::MalformedRequest, std::string("data is not a valid inventory: ") + e.what());
  }
  // The storage runs the change on its one writer; what does not need the stored copy is done here.
  if (prepared->replace) prepared->replacement = ToWire(prepared->incoming).dump();
  return prepared;
}

// The change refers to the upload without owning it, so the caller must hold the shared pointer
// until the storage is done. A replacing upload never reads the current copy and so can overwrite
// even an unreadable one; a merge throws on it.
IStorage::Change CloudService::UploadChange(const std::shared_ptr<PreparedUpload>& prepared) {
  return [&up = *prepared](const std::optional<StoredInventory>& current) {
    if (up.replace || !current) {
      // Set on both paths, so that if the change is run again, the answer tells of the last run.
      up.merged = false;
      return up.replace ? up.replacement : ToWire(up.incoming).dump();
    }
    // The stored copy is the base and the upload is merged into it, as the game merges a downloaded
    // copy into its own: lists gain the new entries, the version follows the upload.
    game::UserInventoryData base = FromWire(Json::parse(current->json));
    base.Merge(up.incoming);
    // The time never goes back: if the base holds 200 after the merge, an upload from 150 leaves
    // 200 and one from 250 makes it 250.
    base.UpdatedAt = std::max(base.UpdatedAt, up.incoming.UpdatedAt);
    up.merged = true;
    return ToWire(base).dump();
  };
}

Answer CloudService::UploadAnswer(const PreparedUpload& prepared, const std::optional<StoredInventory>& stored,
                                  const std::exception_ptr& error) const {
  try {
    if (error) std::rethrow_exception(error);
    // Thrown inside the try so that a write that returned no copy is logged and answered like any
    // other storage failure.
    if (!stored) throw StorageError("nothing was written");
    // What was written is our own canonical form, so the next download's answer is that text as it is.
    _answers->Put(prepared.userId, stored->json, OkAnswerText("stored data", stored->json).body);
    // "replaced" says what was asked for, even when nothing was stored before; "stored" is a first
    // copy written without override.
    return OkAnswerText(prepared.merged ? "merged" : (prepared.replace ? "replaced" : "stored"), stored->json);
  } catch (const StorageError& e) {
    base::Log::Error("[Server] Storage failed on upload: {0}", e.what());
    return Error(503, ErrorCode::StorageUnavailable, "storage unavailable, try again later");
  } catch (const std::exception& e) {
    base::Log::Error("[Server] Upload not stored: {0}", e.what());
    return Error(503, ErrorCode::StorageUnavailable, "stored record unreadable");
  }
}

Answer CloudService::Upload(std::string_view body, std::string_view authorization) const {
  auto checked = PrepareUpload(body, authorization);
  if (auto* refused = std::get_if<Answer>(&checked)) return std::move(*refused);
  const auto& prepared = std::get<std::shared_ptr<PreparedUpload>>(checked);
  std::optional<StoredInventory> stored;
  std::exception_ptr error;
  try {
    stored = _storage.Update(prepared->userId, UploadChange(prepared));
  } catch (...) {
    // Keeps the failure for UploadAnswer, so the waiting and the queued upload answer it alike.
    error = std::current_exception();
  }
  return UploadAnswer(*prepared, stored, error);
}

void CloudService::UploadQueued(std::string_view body, std::string_view authorization, Answered answered) const {
  auto checked = PrepareUpload(body, authorization);
  if (auto* refused = std::get_if<Answer>(&checked)) return answered(std::move(*refused));
  auto prepared = std::get<std::shared_ptr<PreparedUpload>>(std::move(checked));
  std::string userId = prepared->userId;
  IStorage::Change change = UploadChange(prepared);
  // The callback's copy of prepared keeps alive the upload that the change refers to, until the
  // answer is made. The body and the header are not used past the checks.
  _storage.UpdateQueued(std::move(userId), std::move(change),
                        [this, prepared, answered = std::move(answered)](std::optional<StoredInventory> stored,
                                                                         std::exception_ptr error) {
                          answered(UploadAnswer(*prepared, stored, error));
                        });
}

}  // namespace server
