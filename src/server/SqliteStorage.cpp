#include "server/SqliteStorage.h"

#include <sqlite3.h>

#include <chrono>
#include <string>

#include "records/IdentityToken.h"
#include "server/Migrations.h"

namespace server {
namespace {

// Finalises the statement's run whatever happens, so the cached statement can be used again.
struct Reset {
  sqlite3_stmt* stmt;
  ~Reset() {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
};

std::string Text(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

}  // namespace

namespace {

sqlite3* Open(const std::filesystem::path& file, int flags) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw StorageError("cannot open " + file.string() + ": " + message);
  }
  sqlite3_busy_timeout(db, 5000);
  return db;
}

constexpr const char* kSelect = "SELECT data, revision, updated_at FROM inventories WHERE user_id = ?1 AND data IS NOT NULL";

}  // namespace

SqliteStorage::SqliteStorage(const std::filesystem::path& file, std::size_t readers) : _file(file) {
  _db = Open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  try {
    Exec("PRAGMA journal_mode=WAL");
    // Checkpoints run on their own thread (Checkpoints), not inside a request's commit.
    Exec("PRAGMA wal_autocheckpoint=0");
    // With WAL a crash loses at most the last commits before it, never the file.
    Exec("PRAGMA synchronous=NORMAL");
    Migrate();
    _select = Prepare(kSelect);
    _upsert = Prepare(
        "INSERT INTO inventories (user_id, data, updated_at, revision) VALUES (?1, ?2, ?3, 1) "
        "ON CONFLICT (user_id) DO UPDATE SET data = excluded.data, updated_at = excluded.updated_at, "
        "revision = inventories.revision + 1 RETURNING revision");
    for (std::size_t i = 0; i < (readers ? readers : 1); ++i) {
      Reader reader{Open(file, SQLITE_OPEN_READONLY), nullptr};
      // Listed before preparing, so a failed prepare still closes the connection.
      _allReaders.push_back(reader);
      if (sqlite3_prepare_v3(reader.db, kSelect, -1, SQLITE_PREPARE_PERSISTENT, &reader.select, nullptr) != SQLITE_OK)
        throw StorageError(std::string("prepare: ") + sqlite3_errmsg(reader.db));
      _allReaders.back() = reader;
      _readers.push_back(reader);
    }
  } catch (...) {
    for (auto& reader : _allReaders) {
      sqlite3_finalize(reader.select);
      sqlite3_close(reader.db);
    }
    sqlite3_finalize(_select);
    sqlite3_finalize(_upsert);
    sqlite3_close(_db);
    throw;
  }
  try {
    _telemetryDb = Open(file, SQLITE_OPEN_READWRITE);
  } catch (...) {
    for (auto& reader : _allReaders) {
      sqlite3_finalize(reader.select);
      sqlite3_close(reader.db);
    }
    sqlite3_finalize(_select);
    sqlite3_finalize(_upsert);
    sqlite3_close(_db);
    throw;
  }
  _checkpointer = std::thread([this] { Checkpoints(); });
  _writer = std::thread([this] { Writes(); });
}

SqliteStorage::~SqliteStorage() {
  {
    std::lock_guard lock(_queueMutex);
    _writerStopping = true;
  }
  _queued.notify_all();
  _writer.join();
  {
    std::lock_guard lock(_readersMutex);
    _stopping = true;
  }
  _stop.notify_all();
  _checkpointer.join();
  for (auto& reader : _allReaders) {
    sqlite3_finalize(reader.select);
    sqlite3_close(reader.db);
  }
  sqlite3_close(_telemetryDb);
  sqlite3_finalize(_select);
  sqlite3_finalize(_upsert);
  sqlite3_close(_db);
}

void SqliteStorage::Checkpoints() {
  sqlite3* db = nullptr;
  try {
    db = Open(_file, SQLITE_OPEN_READWRITE);
  } catch (const StorageError&) {
    return;
  }
  std::unique_lock lock(_readersMutex);
  while (!_stopping) {
    _stop.wait_for(lock, std::chrono::milliseconds(200));
    lock.unlock();
    // Passive: copies what no reader still needs and never blocks the writer.
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    lock.lock();
  }
  lock.unlock();
  sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  sqlite3_close(db);
}

SqliteStorage::Reader SqliteStorage::TakeReader() {
  std::unique_lock lock(_readersMutex);
  _readerFree.wait(lock, [&] { return !_readers.empty(); });
  Reader reader = _readers.back();
  _readers.pop_back();
  return reader;
}

void SqliteStorage::ReturnReader(Reader reader) {
  {
    std::lock_guard lock(_readersMutex);
    _readers.push_back(reader);
  }
  _readerFree.notify_one();
}

void SqliteStorage::Fail(const char* what) { throw StorageError(std::string(what) + ": " + sqlite3_errmsg(_db)); }

void SqliteStorage::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = std::string(sql) + ": " + (error ? error : "failed");
    sqlite3_free(error);
    throw StorageError(message);
  }
}

sqlite3_stmt* SqliteStorage::Prepare(const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) Fail(sql);
  return stmt;
}

void SqliteStorage::Migrate() {
  Exec("BEGIN IMMEDIATE");
  try {
    Exec(std::string(kSchemaVersionTable).c_str());
    int version = SchemaVersion();
    if (version > kSchemaVersion) {
      throw StorageError("the database has schema version " + std::to_string(version) + ", this server knows " +
                         std::to_string(kSchemaVersion));
    }
    for (; version < kSchemaVersion; ++version) Exec(std::string(kMigrations[version]).c_str());
    Exec("DELETE FROM schema_version");
    Exec(("INSERT INTO schema_version (version) VALUES (" + std::to_string(version) + ")").c_str());
    Exec("COMMIT");
  } catch (...) {
    sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

int SqliteStorage::SchemaVersion() {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(_db, "SELECT COALESCE(MAX(version), 0) FROM schema_version", -1, &stmt, nullptr) != SQLITE_OK)
    Fail("schema version");
  int version = 0;
  if (sqlite3_step(stmt) == SQLITE_ROW) version = sqlite3_column_int(stmt, 0);
  sqlite3_finalize(stmt);
  return version;
}

std::optional<StoredInventory> SqliteStorage::Load(const std::string& userId) {
  struct Lease {
    SqliteStorage& owner;
    Reader reader;
    ~Lease() { owner.ReturnReader(reader); }
  } lease{*this, TakeReader()};
  sqlite3_stmt* select = lease.reader.select;
  Reset reset{select};
  sqlite3_bind_text(select, 1, userId.data(), static_cast<int>(userId.size()), SQLITE_STATIC);
  const int rc = sqlite3_step(select);
  if (rc == SQLITE_DONE) return std::nullopt;
  if (rc != SQLITE_ROW) throw StorageError(std::string("load: ") + sqlite3_errmsg(lease.reader.db));
  return StoredInventory{Text(select, 0), sqlite3_column_int64(select, 1), sqlite3_column_int64(select, 2)};
}

struct SqliteStorage::Pending {
  const std::string& userId;
  const Change& change;
  std::optional<StoredInventory> result;
  std::exception_ptr error;
  bool done = false;
};

StoredInventory SqliteStorage::Update(const std::string& userId, const Change& change) {
  Pending pending{userId, change, std::nullopt, nullptr, false};
  std::unique_lock lock(_queueMutex);
  _queue.push_back(&pending);
  _queued.notify_one();
  _written.wait(lock, [&] { return pending.done; });
  if (pending.error) std::rethrow_exception(pending.error);
  return *pending.result;
}

StoredInventory SqliteStorage::Apply(const Pending& pending) {
  const std::string& userId = pending.userId;
  std::optional<StoredInventory> current;
  {
    Reset reset{_select};
    sqlite3_bind_text(_select, 1, userId.data(), static_cast<int>(userId.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(_select);
    if (rc == SQLITE_ROW) {
      current = StoredInventory{Text(_select, 0), sqlite3_column_int64(_select, 1), sqlite3_column_int64(_select, 2)};
    } else if (rc != SQLITE_DONE) {
      Fail("load for update");
    }
  }
  StoredInventory next{pending.change(current), 0, platform::UnixNow()};
  Reset reset{_upsert};
  sqlite3_bind_text(_upsert, 1, userId.data(), static_cast<int>(userId.size()), SQLITE_STATIC);
  sqlite3_bind_text(_upsert, 2, next.json.data(), static_cast<int>(next.json.size()), SQLITE_STATIC);
  sqlite3_bind_int64(_upsert, 3, next.updatedAt);
  if (sqlite3_step(_upsert) != SQLITE_ROW) Fail("store");
  next.revision = sqlite3_column_int64(_upsert, 0);
  return next;
}

void SqliteStorage::Writes() {
  std::vector<Pending*> batch;
  for (;;) {
    {
      std::unique_lock lock(_queueMutex);
      _queued.wait(lock, [&] { return !_queue.empty() || _writerStopping; });
      if (_queue.empty()) return;
      batch.swap(_queue);
    }
    std::exception_ptr batchError;
    try {
      Exec("BEGIN IMMEDIATE");
      for (Pending* p : batch) {
        Exec("SAVEPOINT one");
        try {
          p->result = Apply(*p);
          Exec("RELEASE one");
        } catch (...) {
          p->error = std::current_exception();
          sqlite3_exec(_db, "ROLLBACK TO one; RELEASE one", nullptr, nullptr, nullptr);
        }
      }
      Exec("COMMIT");
    } catch (...) {
      batchError = std::current_exception();
      sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    std::lock_guard lock(_queueMutex);
    for (Pending* p : batch) {
      // Nothing of a batch whose commit failed was stored.
      if (batchError && !p->error) p->error = batchError;
      p->done = true;
    }
    batch.clear();
    _written.notify_all();
  }
}

void SqliteStorage::Append(TelemetryStream stream, const std::vector<TelemetryRow>& rows) {
  std::lock_guard lock(_telemetryMutex);
  sqlite3* db = _telemetryDb;
  auto fail = [db](const std::string& what) { throw StorageError(what + ": " + sqlite3_errmsg(db)); };
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) fail("begin");
  sqlite3_stmt* insert = nullptr;
  const std::string sql = std::string("INSERT INTO ") + TelemetryTable(stream) +
                          " (player, received_us, position, client_time, kind, name, parameter, value) "
                          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)";
  try {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr) != SQLITE_OK) fail("prepare");
    auto text = [insert](int i, const std::string& s) {
      sqlite3_bind_text(insert, i, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    };
    for (const TelemetryRow& row : rows) {
      text(1, row.player);
      sqlite3_bind_int64(insert, 2, row.receivedMicros);
      sqlite3_bind_int(insert, 3, row.position);
      sqlite3_bind_int64(insert, 4, row.clientTime);
      text(5, row.kind);
      text(6, row.name);
      text(7, row.parameter);
      text(8, row.value);
      if (sqlite3_step(insert) != SQLITE_DONE) fail("append");
      sqlite3_reset(insert);
      sqlite3_clear_bindings(insert);
    }
    sqlite3_finalize(insert);
    insert = nullptr;
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) fail("commit");
  } catch (...) {
    sqlite3_finalize(insert);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

std::vector<TelemetryRow> SqliteStorage::ReadAll(TelemetryStream stream) {
  std::lock_guard lock(_telemetryMutex);
  sqlite3* db = _telemetryDb;
  const std::string sql = std::string("SELECT player, received_us, position, client_time, kind, name, parameter, value FROM ") +
                          TelemetryTable(stream) + " ORDER BY player, received_us, position";
  sqlite3_stmt* select = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &select, nullptr) != SQLITE_OK)
    throw StorageError(std::string("read telemetry: ") + sqlite3_errmsg(db));
  std::vector<TelemetryRow> rows;
  int rc;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    rows.push_back({Text(select, 0), sqlite3_column_int64(select, 1), sqlite3_column_int(select, 2),
                    sqlite3_column_int64(select, 3), Text(select, 4), Text(select, 5), Text(select, 6), Text(select, 7)});
  }
  sqlite3_finalize(select);
  if (rc != SQLITE_DONE) throw StorageError(std::string("read telemetry: ") + sqlite3_errmsg(db));
  return rows;
}

}  // namespace server
