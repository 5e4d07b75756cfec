/*
 * Turns one posted batch of telemetry into table rows and stores them with a single Append.
 * Receive first bounds and parses the body, then settles who sent it, then checks and copies each
 * item, and only then charges the quota and writes. Any refusal on the way returns before Append,
 * so a batch with one bad item leaves no rows behind. The rate limiter is shared by all calls and
 * changes even though Receive is const.
 */
#include "server/TelemetryService.h"

#include <cctype>
#include <chrono>

#include "base/Log.h"
#include "server/Quota.h"

namespace server {
namespace {

using Json = nlohmann::ordered_json;

std::int64_t SystemMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// A text member of an item: absent is empty; anything but text, or text too long, is refused.
bool TextMember(const Json& item, const char* name, std::size_t limit, std::string& out) {
  // The item must already be known to be an object. An absent or null member leaves `out` as it
  // was, which is empty for a fresh row; the limit counts bytes, not characters.
  const auto it = item.find(name);
  if (it == item.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return out.size() <= limit;
}

bool PlainId(std::string_view id) {
  // The cast matters: isalnum is undefined for a negative char, which a byte above 127 can be.
  for (char c : id)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  return !id.empty();
}

}  // namespace

TelemetryService::TelemetryService(IStorage& storage, const TokenAuthority& tokens, TelemetryLimits limits,
                                   ServiceLimits common, Clock nowMicros)
    : _storage(storage),
      _tokens(tokens),
      _limits(limits),
      _common(common),
      _nowMicros(nowMicros ? std::move(nowMicros) : Clock(&SystemMicros)) {}

Answer TelemetryService::Receive(TelemetryStream stream, std::string_view body, std::string_view authorization,
                                 std::string_view address) const {
  // Depth is measured on the raw text, so an over-nested body is turned away before a tree is
  // built from it.
  if (CloudService::NestingDepth(body) > _common.maxNesting)
    return CloudService::Error(400, ErrorCode::NestingTooDeep, "JSON nested too deeply");
  const Json request = Json::parse(body, nullptr, false);
  if (request.is_discarded() || !request.is_object())
    return CloudService::Error(400, ErrorCode::MalformedRequest, "the body is not a JSON object");

  // Read once for the whole batch: every row gets the same receivedMicros, and position alone
  // keeps their order.
  const std::int64_t now = _nowMicros();
  std::string player;
  if (!authorization.empty()) {
    // A request that carries an authorization header stands or falls by it; a bad token never
    // falls back to the body's installId.
    if (!CloudService::BearerToken(authorization))
      return CloudService::Error(401, ErrorCode::InvalidToken, "the access token is not valid");
    auto checked = CloudService::Authenticate(_tokens, authorization);
    if (auto* refused = std::get_if<Answer>(&checked)) return *refused;
    player = "player:" + std::get<VerifiedToken>(checked).claims.playerId;
  } else {
    const auto id = request.find("installId");
    if (id == request.end() || !id->is_string())
      return CloudService::Error(401, ErrorCode::MissingToken, "neither a bearer token nor an install id");
    const std::string& text = id->get_ref<const std::string&>();
    if (text.size() > _limits.maxInstallId || !PlainId(text))
      return CloudService::Error(400, ErrorCode::MalformedRequest,
                                 "installId must be up to 64 letters, digits, - or _");
    // The limiter gets seconds, while the clock gives microseconds. The address is charged first,
    // so a sender over that budget takes nothing from the install id's. Both charges come before
    // the items are looked at, so a malformed anonymous batch still uses them up. The key prefixes
    // keep an address and an install id with the same text apart.
    const std::int64_t seconds = now / 1000000;
    if (int wait = _rates.Take("addr:" + std::string(address), _limits.anonymousPerAddress, seconds))
      return CloudService::TooMany(wait);
    if (int wait = _rates.Take("install:" + text, _limits.anonymousPerInstall, seconds))
      return CloudService::TooMany(wait);
    player = "install:" + text;
  }

  const auto items = request.find("items");
  if (items == request.end() || !items->is_array())
    return CloudService::Error(400, ErrorCode::MalformedRequest, "items must be an array");
  if (items->size() > _limits.maxItems)
    return CloudService::Error(413, ErrorCode::BodyTooLarge, "too many items in one batch");
  std::vector<TelemetryRow> rows;
  rows.reserve(items->size());
  for (const Json& item : *items) {
    TelemetryRow row;
    row.player = player;
    row.receivedMicros = now;
    row.position = static_cast<int>(rows.size());
    if (!item.is_object()) return CloudService::Error(400, ErrorCode::MalformedRequest, "an item is not an object");
    // The text comes from "value", or from "message" when value is absent, null or empty:
    // {"kind":"log","name":"net","message":"timeout"} stores "timeout" as its value. With a
    // non-empty value, message is not read at all, not even to check its type.
    const bool texts = TextMember(item, "kind", 32, row.kind) && TextMember(item, "name", _limits.maxText, row.name) &&
                       TextMember(item, "parameter", _limits.maxText, row.parameter) &&
                       (TextMember(item, "value", _limits.maxText, row.value) &&
                        (row.value.empty() ? TextMember(item, "message", _limits.maxText, row.value) : true));
    if (!texts || row.kind.empty() || row.name.empty())
      return CloudService::Error(400, ErrorCode::MalformedRequest,
                                 "an item needs text kind and name, texts within limits");
    const auto time = item.find("time");
    // Unlike the texts, a null time is refused, and so is 3.0, which parses as a float. Without
    // the member the server's clock stands in, cut to whole seconds.
    if (time != item.end()) {
      if (!time->is_number_integer())
        return CloudService::Error(400, ErrorCode::MalformedRequest, "time must be an integer");
      row.clientTime = time->get<std::int64_t>();
    } else {
      row.clientTime = now / 1000000;
    }
    rows.push_back(std::move(row));
  }
  // Charged by the number of rows, and only once every item has passed, so a malformed batch costs
  // no quota.
  if (_quota) {
    if (const int wait = _quota->TakeIdentity(player, static_cast<std::int64_t>(rows.size())))
      return CloudService::TooMany(wait);
  }
  try {
    // An empty batch skips the storage and is still answered as stored, with a count of 0. Only
    // StorageError becomes a 503; other exceptions go on to the caller.
    if (!rows.empty()) _storage.Append(stream, rows);
  } catch (const StorageError& e) {
    base::Log::Error("[Server] Storage failed on {0}: {1}", TelemetryTable(stream), e.what());
    return CloudService::Error(503, ErrorCode::StorageUnavailable, "storage unavailable, try again later");
  }
  return CloudService::Ok("stored", Json{{"stored", rows.size()}});
}

}  // namespace server
