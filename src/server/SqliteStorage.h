#pragma once
// SQLite engine: one file, WAL journal (readers never wait for the writer, a commit is an append). A pool
// of reading connections; one writing thread that takes every update waiting at that moment into one
// transaction (each in its own savepoint, so a failed one takes only itself back), which is how one
// file keeps up with many concurrent uploads; and a background thread that moves the journal into the
// file, so no commit pays for a checkpoint. Other processes may open the same
// file; writes take the database's write lock first (BEGIN IMMEDIATE) so a read-modify-write never
// interleaves with theirs.
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "server/Storage.h"

struct sqlite3;
struct sqlite3_stmt;

namespace server {

class SqliteStorage final : public IStorage {
 public:
  static constexpr const char* kFileName = "tessel.sqlite3";

  explicit SqliteStorage(const std::filesystem::path& file, std::size_t readers = 8);
  ~SqliteStorage() override;
  SqliteStorage(const SqliteStorage&) = delete;
  SqliteStorage& operator=(const SqliteStorage&) = delete;

  std::string EngineName() const override { return "sqlite"; }
  int SchemaVersion() override;
  std::optional<StoredInventory> Load(const std::string& userId) override;
  StoredInventory Update(const std::string& userId, const Change& change) override;
  void Append(TelemetryStream stream, const std::vector<TelemetryRow>& rows) override;
  std::vector<TelemetryRow> ReadAll(TelemetryStream stream) override;

 private:
  void Exec(const char* sql);
  sqlite3_stmt* Prepare(const char* sql);
  [[noreturn]] void Fail(const char* what);
  void Migrate();
  void Checkpoints();
  void Writes();
  struct Pending;
  StoredInventory Apply(const Pending& pending);

  struct Reader {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
  };
  Reader TakeReader();
  void ReturnReader(Reader reader);

  // Telemetry has its own connection: appends never wait behind the inventory writer's batches.
  std::mutex _telemetryMutex;
  sqlite3* _telemetryDb = nullptr;
  sqlite3* _db = nullptr;
  sqlite3_stmt* _select = nullptr;
  sqlite3_stmt* _upsert = nullptr;
  std::filesystem::path _file;
  std::mutex _readersMutex;
  std::condition_variable _readerFree;
  std::vector<Reader> _readers;
  std::vector<Reader> _allReaders;
  bool _stopping = false;
  std::condition_variable _stop;
  std::thread _checkpointer;
  std::mutex _queueMutex;
  std::condition_variable _queued;
  std::condition_variable _written;
  std::vector<Pending*> _queue;
  bool _writerStopping = false;
  std::thread _writer;
};

}  // namespace server
