#pragma once
// SQLite engine: one file, WAL journal (readers never wait for the writer, a commit is an append). A pool
// of reading connections; one writing thread that takes every update waiting at that moment into one
// transaction (each in its own savepoint, so a failed one takes only itself back), which is how one
// file keeps up with many concurrent uploads; and a background thread that moves the journal into the
// file, so no commit pays for a checkpoint, and that resets the journal when it passes kWalLimitBytes,
// so it stays bounded under any load. Commits are synchronous=FULL: an acknowledged save survives a
// power cut. Other processes may open the same file; writes take the database's write lock first
// (BEGIN IMMEDIATE) so a read-modify-write never interleaves with theirs.
//
// A full disk: beside the database lies a preallocated reserve file (kReserveBytes). When a write
// fails for space, or the disk is already full at start, the reserve is deleted, writes are refused
// (503) and the freed space is what start-up, reads and checkpoints need; once the disk has room
// for the reserve twice over, the reserve comes back and writes resume by themselves.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server/Storage.h"

struct sqlite3;
struct sqlite3_stmt;

namespace server {

// Owning handles: a connection closes, a statement is finalised, when its owner goes.
struct SqliteClose {
  void operator()(sqlite3* db) const;
};
struct SqliteFinalize {
  void operator()(sqlite3_stmt* stmt) const;
};
using SqliteDb = std::unique_ptr<sqlite3, SqliteClose>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteFinalize>;

class SqliteStorage final : public IStorage {
 public:
  static constexpr const char* kFileName = "tessel.sqlite3";
  static constexpr const char* kReserveName = "tessel.reserve";
  static constexpr std::uintmax_t kReserveBytes = 8 * 1024 * 1024;
  static constexpr std::uintmax_t kWalLimitBytes = 16 * 1024 * 1024;

  explicit SqliteStorage(const std::filesystem::path& file, std::size_t readers = 8);
  ~SqliteStorage() override;
  SqliteStorage(const SqliteStorage&) = delete;
  SqliteStorage& operator=(const SqliteStorage&) = delete;

  std::string EngineName() const override { return "sqlite"; }
  bool QuickReads() const override { return true; }
  int SchemaVersion() override;
  std::optional<StoredInventory> Load(const std::string& userId) override;
  StoredInventory Update(const std::string& userId, const Change& change) override;
  bool QueuesUpdates() const override { return true; }
  void UpdateQueued(std::string userId, Change change, Written written) override;
  void Append(TelemetryStream stream, const std::vector<TelemetryRow>& rows) override;
  std::vector<TelemetryRow> ReadAll(TelemetryStream stream) override;
  void AddDevice(const DeviceRecord& device) override;
  std::optional<DeviceRecord> FindDevice(const std::string& deviceId) override;
  bool RevokeDevice(const std::string& deviceId, std::int64_t now) override;
  void AddLinkCode(const std::string& codeHash, const std::string& playerId, std::int64_t expiresAt) override;
  std::optional<std::string> TakeLinkCode(const std::string& codeHash, std::int64_t now) override;
  void JoinInstall(const std::string& installId, const std::string& playerId) override;
  std::vector<std::pair<std::string, std::string>> JoinedInstalls() override;
  std::vector<std::string> ErasePlayer(const std::string& playerId, std::int64_t now) override;

 private:
  void Exec(const char* sql);
  // Runs a prepared statement that returns no rows.
  void Run(sqlite3_stmt* stmt);
  SqliteStatement Prepare(const char* sql);
  [[noreturn]] void Fail(const char* what);
  void Migrate();
  void Checkpoints();
  // Space: the reserve is given up when a write fails for it and taken back once there is room.
  void WriteFailed(sqlite3* db, const std::exception_ptr& error);
  void CheckSpace();
  bool TakeReserve();
  void ThrowIfFull() const;
  void AppendRows(sqlite3* db, TelemetryStream stream, const std::vector<TelemetryRow>& rows);
  void Writes();
  struct Pending;
  StoredInventory Apply(const Pending& pending);

  struct Reader {
    SqliteDb db;  // declared first, so its statement is finalised before it closes
    SqliteStatement select;
  };
  Reader* TakeReader();
  void ReturnReader(Reader* reader);

  // Members go in reverse order: statements before their connections.
  SqliteDb _db;
  SqliteStatement _select;
  SqliteStatement _upsert;
  // The writer's transaction and savepoint statements, parsed once rather than once per update.
  SqliteStatement _begin;
  SqliteStatement _savepoint;
  SqliteStatement _release;
  SqliteStatement _commit;
  // Telemetry and accounts have their own connection: appends and sign-ins never wait behind the
  // inventory writer's batches.
  std::mutex _telemetryMutex;
  SqliteDb _telemetryDb;
  std::filesystem::path _file;
  std::filesystem::path _reserve;
  std::atomic<bool> _full = false;
  std::atomic<std::uint64_t> _commits = 0;
  std::atomic<bool> _resetJournal = false;
  std::mutex _readersMutex;
  std::condition_variable _readerFree;
  std::vector<std::unique_ptr<Reader>> _allReaders;
  std::vector<Reader*> _readers;  // the free ones
  bool _stopping = false;
  std::condition_variable _stop;
  std::thread _checkpointer;
  std::mutex _queueMutex;
  std::condition_variable _queued;
  std::vector<Pending*> _queue;
  bool _writerStopping = false;
  std::thread _writer;
};

}  // namespace server
