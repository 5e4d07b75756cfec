#pragma once
// The schema, as the steps that lead to it. Step i brings a database from version i to i + 1; the
// statements are plain SQL both engines accept. Append steps, never change a released one.
#include <array>
#include <string_view>

namespace server {

inline constexpr std::string_view kSchemaVersionTable =
    "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)";

inline constexpr std::array<std::string_view, 8> kMigrations = {
    // 1: one inventory per player; data is NULL only inside an unfinished first write.
    "CREATE TABLE inventories (user_id TEXT PRIMARY KEY, data TEXT, updated_at BIGINT NOT NULL)",
    // 2: a write counter, so a reader can tell how many uploads a record has seen.
    "ALTER TABLE inventories ADD COLUMN revision BIGINT NOT NULL DEFAULT 0",
    // 3, 4: analytics events and crash-report lines, one row per item, in the order they arrived.
    "CREATE TABLE analytics_events (player TEXT NOT NULL, received_us BIGINT NOT NULL, position INTEGER NOT NULL, "
    "client_time BIGINT NOT NULL, kind TEXT NOT NULL, name TEXT NOT NULL, parameter TEXT NOT NULL, value TEXT NOT "
    "NULL)",
    "CREATE TABLE crash_reports (player TEXT NOT NULL, received_us BIGINT NOT NULL, position INTEGER NOT NULL, "
    "client_time BIGINT NOT NULL, kind TEXT NOT NULL, name TEXT NOT NULL, parameter TEXT NOT NULL, value TEXT NOT "
    "NULL)",
    // 5, 6: the devices of each player, with a hash of each device's secret.
    "CREATE TABLE devices (device_id TEXT PRIMARY KEY, player_id TEXT NOT NULL, secret_hash TEXT NOT NULL, "
    "created_at BIGINT NOT NULL, revoked_at BIGINT NOT NULL DEFAULT 0)",
    "CREATE INDEX devices_by_player ON devices (player_id)",
    // 7: one-time codes that link a device to a player, by the code's hash.
    "CREATE TABLE link_codes (code_hash TEXT PRIMARY KEY, player_id TEXT NOT NULL, expires_at BIGINT NOT NULL, "
    "used INTEGER NOT NULL DEFAULT 0)",
    // 8: which anonymous install turned out to be which player.
    "CREATE TABLE install_players (install_id TEXT PRIMARY KEY, player_id TEXT NOT NULL)",
};

inline constexpr int kSchemaVersion = static_cast<int>(kMigrations.size());

}  // namespace server
