#pragma once
// Where the service keeps one inventory per player: a small interface with two engines, SQLite in the
// data folder (the default: one machine, one process or several) and PostgreSQL chosen by a connection
// string (several server processes behind a load balancer sharing one database). Records are kept as
// the inventory's JSON text; the service owns their meaning. Both engines carry a schema version table
// and bring the schema up to date when they open (Migrations.h).
//
//   auto storage = server::OpenStorage(dataDir, databaseUrl);   // empty url: SQLite in dataDir
//   storage->Update("player-7", [](const std::optional<server::StoredInventory>& now) { return text; });
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace server {

// The database failed or is unreachable; the request gets a 503 and nothing is stored.
class StorageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct StoredInventory {
  std::string json;
  // Number of times the record was written; 1 after the first.
  std::int64_t revision = 0;
  std::int64_t updatedAt = 0;  // Unix seconds of the last write, by the server's clock
};

// One analytics event or crash-report item as stored. player is "player:<id>" for a signed-in
// sender, "install:<id>" for an anonymous one.
struct TelemetryRow {
  std::string player;
  std::int64_t receivedMicros = 0;  // server clock; with position, the order items arrived in
  int position = 0;                 // index within its batch
  std::int64_t clientTime = 0;      // Unix seconds by the device's clock
  std::string kind;                 // "event", "property"; "log", "nonfatal", "user"
  std::string name;
  std::string parameter;
  std::string value;
};

enum class TelemetryStream { Analytics, CrashReports };

// One device of a player: its secret is known to the device alone, the server keeps a hash of it.
struct DeviceRecord {
  std::string deviceId;
  std::string playerId;
  std::string secretHash;  // hex
  std::int64_t createdAt = 0;
  std::int64_t revokedAt = 0;  // 0 while the device may sign in
};

class IStorage {
 public:
  using Change = std::function<std::string(const std::optional<StoredInventory>& current)>;
  virtual ~IStorage() = default;

  virtual std::string EngineName() const = 0;
  virtual int SchemaVersion() = 0;
  // Load answers without a network round trip (a local file), so it may run on a thread that owns sockets.
  virtual bool QuickReads() const { return false; }

  virtual std::optional<StoredInventory> Load(const std::string& userId) = 0;
  // Reads the player's record, asks `change` for the new text and writes it, all in one transaction
  // that holds the player's row: concurrent updates of one player run one after the other, each seeing
  // the last one's result. If `change` throws, nothing is written and the exception goes on.
  virtual StoredInventory Update(const std::string& userId, const Change& change) = 0;
  // Update without waiting for it: `written` gets the stored record, or the error instead, once the
  // transaction is committed or failed. Where QueuesUpdates, it runs on the storage's own writer
  // (so it must be quick); otherwise this is Update on the caller's thread.
  using Written = std::function<void(std::optional<StoredInventory> stored, std::exception_ptr error)>;
  virtual bool QueuesUpdates() const { return false; }
  virtual void UpdateQueued(std::string userId, Change change, Written written);
  // Load without waiting for it: `loaded` gets the record (none when there is none) or the error. Where
  // QueuesReads, it runs on the storage's own reader (so it must be quick); otherwise this is Load.
  using Loaded = Written;
  virtual bool QueuesReads() const { return false; }
  virtual void LoadQueued(std::string userId, Loaded loaded);

  // A batch is stored whole or not at all.
  virtual void Append(TelemetryStream stream, const std::vector<TelemetryRow>& rows) = 0;
  // Every row of the stream, ordered by player, then arrival.
  virtual std::vector<TelemetryRow> ReadAll(TelemetryStream stream) = 0;

  // Accounts. Device ids are unique; a revoked device stays, so its id is never reused.
  virtual void AddDevice(const DeviceRecord& device) = 0;
  virtual std::optional<DeviceRecord> FindDevice(const std::string& deviceId) = 0;
  // False when there was no such active device.
  virtual bool RevokeDevice(const std::string& deviceId, std::int64_t now) = 0;
  // A one-time link code (by its hash) that makes a device another device of the player.
  virtual void AddLinkCode(const std::string& codeHash, const std::string& playerId, std::int64_t expiresAt) = 0;
  // The code's player, once: the first taker before it expires gets it, every later one none.
  virtual std::optional<std::string> TakeLinkCode(const std::string& codeHash, std::int64_t now) = 0;
  // Remembers that the anonymous install's reports were the player's; the first player stays.
  virtual void JoinInstall(const std::string& installId, const std::string& playerId) = 0;
  // install id -> player id, for every joined install.
  virtual std::vector<std::pair<std::string, std::string>> JoinedInstalls() = 0;
  // Revokes every device of the player and erases their cloud record, analytics and crash-report rows
  // (also those sent anonymously from their joined installs), joins and link codes; all or nothing.
  // The ids of the devices revoked.
  virtual std::vector<std::string> ErasePlayer(const std::string& playerId, std::int64_t now) = 0;
};

// The table of a stream (a fixed name, never input).
const char* TelemetryTable(TelemetryStream stream);

// How an engine is set up.
struct StorageOptions {
  // SQLite's reading connections; PostgreSQL's pool.
  std::size_t connections = 8;
  // PostgreSQL: the threads that take queued uploads and downloads in batches, and the most one
  // batch takes (it bounds a transaction's statement and how long its rows stay locked).
  std::size_t writers = 2;
  std::size_t readers = 2;
  std::size_t maxBatch = 256;
};

// The SQLite file "tessel.sqlite3" in dataDir when databaseUrl is empty, otherwise PostgreSQL at that
// "postgresql://" (or "postgres://") URL. Throws StorageError when it cannot open or migrate.
std::unique_ptr<IStorage> OpenStorage(const std::filesystem::path& dataDir, const std::string& databaseUrl,
                                      const StorageOptions& options);
std::unique_ptr<IStorage> OpenStorage(const std::filesystem::path& dataDir, const std::string& databaseUrl,
                                      std::size_t connections = 8);

}  // namespace server
