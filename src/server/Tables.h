#pragma once
// The columns of each table as both engines read and write them: one list per table, in the order of
// the statements' column lists, and the row it fills. A new column is one entry here (and a migration);
// a row member without a column, or a column without a member, does not compile.
//
//   "SELECT " + ColumnList(kTelemetryColumns) + " FROM ..."; TelemetryFrom(cursor) for each row.
#include <array>
#include <cstddef>
#include <string>

#include "server/Storage.h"

namespace server {

enum class ColumnType { Text, Int32, Int64 };

struct Column {
  const char* name;
  ColumnType type;
};

// The inventory as a load returns it; user_id is the key it is looked up by.
enum InventoryColumn : int { kInvData, kInvRevision, kInvUpdatedAt, kInventoryColumnCount };
inline constexpr std::array<Column, kInventoryColumnCount> kInventoryColumns = {{
    {"data", ColumnType::Text},
    {"revision", ColumnType::Int64},
    {"updated_at", ColumnType::Int64},
}};

enum TelemetryColumn : int {
  kTelPlayer,
  kTelReceived,
  kTelPosition,
  kTelClientTime,
  kTelKind,
  kTelName,
  kTelParameter,
  kTelValue,
  kTelemetryColumnCount
};
inline constexpr std::array<Column, kTelemetryColumnCount> kTelemetryColumns = {{
    {"player", ColumnType::Text},
    {"received_us", ColumnType::Int64},
    {"position", ColumnType::Int32},
    {"client_time", ColumnType::Int64},
    {"kind", ColumnType::Text},
    {"name", ColumnType::Text},
    {"parameter", ColumnType::Text},
    {"value", ColumnType::Text},
}};

enum DeviceColumn : int { kDevId, kDevPlayer, kDevSecretHash, kDevCreated, kDevRevoked, kDeviceColumnCount };
inline constexpr std::array<Column, kDeviceColumnCount> kDeviceColumns = {{
    {"device_id", ColumnType::Text},
    {"player_id", ColumnType::Text},
    {"secret_hash", ColumnType::Text},
    {"created_at", ColumnType::Int64},
    {"revoked_at", ColumnType::Int64},
}};

// "a, b, c"
template <std::size_t N>
std::string ColumnList(const std::array<Column, N>& columns) {
  std::string out;
  for (const Column& c : columns) out += (out.empty() ? "" : ", ") + std::string(c.name);
  return out;
}

// Rows from one result row of either engine. A cursor has Text(i), Int32(i) and Int64(i) for column i
// of the list the statement selected.
template <class Cursor>
StoredInventory InventoryFrom(const Cursor& row) {
  return StoredInventory{
      .json = row.Text(kInvData),
      .revision = row.Int64(kInvRevision),
      .updatedAt = row.Int64(kInvUpdatedAt),
  };
}

template <class Cursor>
TelemetryRow TelemetryFrom(const Cursor& row) {
  return TelemetryRow{
      .player = row.Text(kTelPlayer),
      .receivedMicros = row.Int64(kTelReceived),
      .position = row.Int32(kTelPosition),
      .clientTime = row.Int64(kTelClientTime),
      .kind = row.Text(kTelKind),
      .name = row.Text(kTelName),
      .parameter = row.Text(kTelParameter),
      .value = row.Text(kTelValue),
  };
}

// Binds a telemetry row's values to the insert's parameters. A binder has Text(i, s), Int32(i, v) and
// Int64(i, v) for column i (0-based).
template <class Binder>
void BindTelemetry(Binder& out, const TelemetryRow& row) {
  out.Text(kTelPlayer, row.player);
  out.Int64(kTelReceived, row.receivedMicros);
  out.Int32(kTelPosition, row.position);
  out.Int64(kTelClientTime, row.clientTime);
  out.Text(kTelKind, row.kind);
  out.Text(kTelName, row.name);
  out.Text(kTelParameter, row.parameter);
  out.Text(kTelValue, row.value);
}

template <class Cursor>
DeviceRecord DeviceFrom(const Cursor& row) {
  return DeviceRecord{
      .deviceId = row.Text(kDevId),
      .playerId = row.Text(kDevPlayer),
      .secretHash = row.Text(kDevSecretHash),
      .createdAt = row.Int64(kDevCreated),
      .revokedAt = row.Int64(kDevRevoked),
  };
}

template <class Binder>
void BindDevice(Binder& out, const DeviceRecord& row) {
  out.Text(kDevId, row.deviceId);
  out.Text(kDevPlayer, row.playerId);
  out.Text(kDevSecretHash, row.secretHash);
  out.Int64(kDevCreated, row.createdAt);
  out.Int64(kDevRevoked, row.revokedAt);
}

namespace tables_detail {
// Counts an aggregate's members: the most initialisers it takes.
struct AnyValue {
  template <class T>
  operator T() const;
};
template <class T, class... Fields>
consteval std::size_t MemberCount() {
  if constexpr (requires { T{Fields{}..., AnyValue{}}; }) {
    return MemberCount<T, Fields..., AnyValue>();
  } else {
    return sizeof...(Fields);
  }
}
}  // namespace tables_detail

static_assert(tables_detail::MemberCount<StoredInventory>() == kInventoryColumnCount,
              "every StoredInventory member needs its column in kInventoryColumns");
static_assert(tables_detail::MemberCount<TelemetryRow>() == kTelemetryColumnCount,
              "every TelemetryRow member needs its column in kTelemetryColumns");
static_assert(tables_detail::MemberCount<DeviceRecord>() == kDeviceColumnCount,
              "every DeviceRecord member needs its column in kDeviceColumns");

}  // namespace server
