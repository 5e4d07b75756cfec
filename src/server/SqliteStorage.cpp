#include "server/SqliteStorage.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <system_error>

#include "base/Log.h"

#include "server/AccessToken.h"
#include "server/Migrations.h"
#include "server/Tables.h"

namespace server {

// close_v2: a connection still holding statements closes once the last one is finalised.
void SqliteClose::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void SqliteFinalize::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

namespace {

// Finalises the statement's run whatever happens, so the cached statement can be used again.
struct Reset {
  sqlite3_stmt* stmt;
  ~Reset() {
    sqlite3_reset(stmt);
    // A reset alone keeps the bindings, which were made with SQLITE_STATIC and point into strings
    // owned by the caller.
    sqlite3_clear_bindings(stmt);
  }
};

// The current row of a stepped statement, for the tables' row builders.
struct Cursor {
  sqlite3_stmt* stmt;
  std::string Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
  }
  int Int32(int column) const { return sqlite3_column_int(stmt, column); }
  std::int64_t Int64(int column) const { return sqlite3_column_int64(stmt, column); }
};

// Parameters are 1-based in SQLite, columns of the lists 0-based. Texts must outlive the step.
struct Binder {
  sqlite3_stmt* stmt;
  void Text(int column, const std::string& s) {
    sqlite3_bind_text(stmt, column + 1, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
  }
  void Int32(int column, int v) { sqlite3_bind_int(stmt, column + 1, v); }
  void Int64(int column, std::int64_t v) { sqlite3_bind_int64(stmt, column + 1, v); }
};

// "?1, ?2, ..."
std::string Placeholders(std::size_t count) {
  std::string out;
  for (std::size_t i = 1; i <= count; ++i) out += (i > 1 ? ", ?" : "?") + std::to_string(i);
  return out;
}

SqliteDb Open(const std::filesystem::path& file, int flags) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  SqliteDb db(raw);
  if (rc != SQLITE_OK) {
    throw StorageError("cannot open " + file.string() + ": " + (db ? sqlite3_errmsg(db.get()) : "out of memory"));
  }
  sqlite3_busy_timeout(db.get(), 5000);
  return db;
}

SqliteStatement PrepareOn(sqlite3* db, const std::string& sql, unsigned flags, const char* what) {
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v3(db, sql.c_str(), -1, flags, &raw, nullptr);
  SqliteStatement stmt(raw);
  if (rc != SQLITE_OK) throw StorageError(std::string(what) + ": " + sqlite3_errmsg(db));
  return stmt;
}

// Rolls back unless committed; the statement text is fixed, never input.
class Transaction {
 public:
  Transaction(sqlite3* db, const char* begin) : _db(db) {
    if (sqlite3_exec(db, begin, nullptr, nullptr, nullptr) != SQLITE_OK)
      throw StorageError(std::string("begin: ") + sqlite3_errmsg(db));
  }
  ~Transaction() {
    if (!_committed) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit() {
    if (sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
      throw StorageError(std::string("commit: ") + sqlite3_errmsg(_db));
    _committed = true;
  }

 private:
  sqlite3* _db;
  bool _committed = false;
};

const std::string& SelectSql() {
  static const std::string sql =
      "SELECT " + ColumnList(kInventoryColumns) + " FROM inventories WHERE user_id = ?1 AND data IS NOT NULL";
  return sql;
}

}  // namespace

SqliteStorage::SqliteStorage(const std::filesystem::path& file, std::size_t readers)
    : _file(file), _reserve(file.parent_path() / kReserveName) {
  // A full disk at start: the reserve makes room for opening and reading, writes wait for space.
  // Writes go on only while the reserve is held; taking it back needs room for it twice over.
  std::error_code error;
  const auto space = std::filesystem::space(file.parent_path(), error);
  const auto available = error ? kReserveBytes * 2 : space.available;
  if (std::filesystem::exists(_reserve, error)) {
    if (available < kReserveBytes / 4) {
      std::filesystem::remove(_reserve, error);
      _full = true;
    }
  } else if (available < 2 * kReserveBytes || !TakeReserve()) {
    _full = true;
  }
  if (_full) base::Log::Error("[Server] The disk is full: reads go on, writes wait for space");
  // Whatever throws here, the handles opened so far close with their members.
  _db = Open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  Exec("PRAGMA journal_mode=WAL");
  // Checkpoints run on their own thread (Checkpoints), not inside a request's commit; a commit does
  // one only if that thread falls far behind.
  Exec(("PRAGMA wal_autocheckpoint=" + std::to_string(2 * kWalLimitBytes / 4096)).c_str());
  Exec(("PRAGMA journal_size_limit=" + std::to_string(kWalLimitBytes)).c_str());
  // An acknowledged save is on the disk: each commit (a whole batch of uploads) is synced.
  Exec("PRAGMA synchronous=FULL");
  Migrate();
  _select = Prepare(SelectSql().c_str());
  _upsert = Prepare(
      "INSERT INTO inventories (user_id, data, updated_at, revision) VALUES (?1, ?2, ?3, 1) "
      "ON CONFLICT (user_id) DO UPDATE SET data = excluded.data, updated_at = excluded.updated_at, "
      "revision = inventories.revision + 1 RETURNING revision");
  _begin = Prepare("BEGIN IMMEDIATE");
  _savepoint = Prepare("SAVEPOINT one");
  _release = Prepare("RELEASE one");
  _commit = Prepare("COMMIT");
  for (std::size_t i = 0; i < (readers ? readers : 1); ++i) {
    auto reader = std::make_unique<Reader>();
    reader->db = Open(file, SQLITE_OPEN_READONLY);
    reader->select = PrepareOn(reader->db.get(), SelectSql(), SQLITE_PREPARE_PERSISTENT, "prepare");
    _readers.push_back(reader.get());
    _allReaders.push_back(std::move(reader));
  }
  _telemetryDb = Open(file, SQLITE_OPEN_READWRITE);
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
}

void SqliteStorage::Checkpoints() {
  SqliteDb owned;
  try {
    owned = Open(_file, SQLITE_OPEN_READWRITE);
  } catch (const StorageError&) {
    return;
  }
  sqlite3* db = owned.get();
  // A connection that has read nothing yet does not know the file is in WAL mode, and its
  // checkpoints do nothing at all.
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  std::filesystem::path wal = _file;
  wal += "-wal";
  std::uint64_t seenCommits = 0;
  std::unique_lock lock(_readersMutex);
  while (!_stopping) {
    _stop.wait_for(lock, std::chrono::milliseconds(100));
    lock.unlock();
    // Passive: copies what no reader still needs and never blocks the writer. Under steady load the
    // journal may never start over and only grows; past half its limit a truncating checkpoint
    // waits for the readers once and resets it.
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    std::error_code error;
    const auto walBytes = std::filesystem::file_size(wal, error);
    // Idle for a tick with a journal left: reset it too, so a quiet server keeps no journal.
    const std::uint64_t commits = _commits;
    const bool idle = commits == seenCommits;
    seenCommits = commits;
    if (_full || (!error && idle && walBytes > 0)) {
      sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    } else if (!error && walBytes > kWalLimitBytes / 2) {
      // The writer takes the lock again right after each commit, so a checkpoint here would wait
      // for ever; the writer resets the journal itself between two batches.
      _resetJournal = true;
    }
    if (_full) CheckSpace();
    lock.lock();
  }
  lock.unlock();
  sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

SqliteStorage::Reader* SqliteStorage::TakeReader() {
  std::unique_lock lock(_readersMutex);
  _readerFree.wait(lock, [&] { return !_readers.empty(); });
  Reader* reader = _readers.back();
  _readers.pop_back();
  return reader;
}

void SqliteStorage::ReturnReader(Reader* reader) {
  {
    std::lock_guard lock(_readersMutex);
    _readers.push_back(reader);
  }
  _readerFree.notify_one();
}

bool SqliteStorage::TakeReserve() {
  std::error_code error;
  if (std::filesystem::exists(_reserve, error) && std::filesystem::file_size(_reserve, error) >= kReserveBytes)
    return true;
  const int fd = ::open(_reserve.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // Blocks really taken, not a sparse file that promises them.
  const bool ok = ::posix_fallocate(fd, 0, static_cast<off_t>(kReserveBytes)) == 0 && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) std::filesystem::remove(_reserve, error);
  return ok;
}

void SqliteStorage::WriteFailed(sqlite3* db, const std::exception_ptr& failure) {
  // The code may already be reset by a rollback; the message keeps what happened.
  bool full = (sqlite3_extended_errcode(db) & 0xff) == SQLITE_FULL;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    full = full || std::string_view(e.what()).find(sqlite3_errstr(SQLITE_FULL)) != std::string_view::npos;
  } catch (...) {
  }
  if (!full || _full.exchange(true)) return;
  std::error_code error;
  std::filesystem::remove(_reserve, error);
  base::Log::Error("[Server] The disk is full: the reserve is released, reads go on, writes wait for space");
}

void SqliteStorage::CheckSpace() {
  std::error_code error;
  const auto space = std::filesystem::space(_file.parent_path(), error);
  if (error || space.available < 2 * kReserveBytes || !TakeReserve()) return;
  _full = false;
  base::Log::Info("[Server] The disk has room again: writes resume");
}

void SqliteStorage::ThrowIfFull() const {
  if (_full) throw StorageError("the disk is full; writes resume when space returns");
}

void SqliteStorage::Fail(const char* what) { throw StorageError(std::string(what) + ": " + sqlite3_errmsg(_db.get())); }

void SqliteStorage::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(_db.get(), sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = std::string(sql) + ": " + (error ? error : "failed");
    sqlite3_free(error);
    throw StorageError(message);
  }
}

void SqliteStorage::Run(sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  if (rc != SQLITE_DONE) throw StorageError(std::string(sqlite3_sql(stmt)) + ": " + sqlite3_errmsg(_db.get()));
}

SqliteStatement SqliteStorage::Prepare(const char* sql) {
  return PrepareOn(_db.get(), sql, SQLITE_PREPARE_PERSISTENT, sql);
}

void SqliteStorage::Migrate() {
  // Up to date: nothing is written, so a full disk does not stop the start.
  try {
    if (SchemaVersion() == kSchemaVersion) return;
  } catch (const StorageError&) {
    // No schema table yet.
  }
  Transaction transaction(_db.get(), "BEGIN IMMEDIATE");
  Exec(std::string(kSchemaVersionTable).c_str());
  int version = SchemaVersion();
  if (version > kSchemaVersion) {
    throw StorageError("the database has schema version " + std::to_string(version) + ", this server knows " +
                       std::to_string(kSchemaVersion));
  }
  for (; version < kSchemaVersion; ++version) Exec(std::string(kMigrations[version]).c_str());
  Exec("DELETE FROM schema_version");
  Exec(("INSERT INTO schema_version (version) VALUES (" + std::to_string(version) + ")").c_str());
  transaction.Commit();
}

int SqliteStorage::SchemaVersion() {
  const SqliteStatement stmt =
      PrepareOn(_db.get(), "SELECT COALESCE(MAX(version), 0) FROM schema_version", 0, "schema version");
  return sqlite3_step(stmt.get()) == SQLITE_ROW ? sqlite3_column_int(stmt.get(), 0) : 0;
}

std::optional<StoredInventory> SqliteStorage::Load(const std::string& userId) {
  struct Lease {
    SqliteStorage& owner;
    Reader* reader;
    ~Lease() { owner.ReturnReader(reader); }
  } lease{*this, TakeReader()};
  sqlite3_stmt* select = lease.reader->select.get();
  Reset reset{select};
  sqlite3_bind_text(select, 1, userId.data(), static_cast<int>(userId.size()), SQLITE_STATIC);
  const int rc = sqlite3_step(select);
  if (rc == SQLITE_DONE) return std::nullopt;
  if (rc != SQLITE_ROW) throw StorageError(std::string("load: ") + sqlite3_errmsg(lease.reader->db.get()));
  return InventoryFrom(Cursor{select});
}

struct SqliteStorage::Pending {
  const std::string& userId;
  const Change& change;
  std::optional<StoredInventory> result;
  std::exception_ptr error;
  bool done = false;
  // Each waiter has its own, so a commit wakes the updates it stored and no others.
  std::condition_variable written;
  // A queued update has no waiter: it owns what it writes and is answered by a call.
  Written then;
};

namespace {
// A queued update's inputs, which its Pending refers to.
struct Queued {
  std::string userId;
  IStorage::Change change;
};
}  // namespace

StoredInventory SqliteStorage::Update(const std::string& userId, const Change& change) {
  ThrowIfFull();
  Pending pending{userId, change, std::nullopt, nullptr, false, {}, {}};
  std::unique_lock lock(_queueMutex);
  _queue.push_back(&pending);
  _queued.notify_one();
  pending.written.wait(lock, [&] { return pending.done; });
  if (pending.error) std::rethrow_exception(pending.error);
  return *pending.result;
}

void SqliteStorage::UpdateQueued(std::string userId, Change change, Written written) {
  try {
    ThrowIfFull();
  } catch (...) {
    written(std::nullopt, std::current_exception());
    return;
  }
  auto inputs = std::make_shared<Queued>(Queued{std::move(userId), std::move(change)});
  auto* pending = new Pending{inputs->userId, inputs->change, std::nullopt, nullptr, false, {}, {}};
  // The inputs live as long as the call that answers them.
  pending->then = [inputs, written = std::move(written)](std::optional<StoredInventory> stored,
                                                         std::exception_ptr error) {
    written(std::move(stored), error);
  };
  std::lock_guard lock(_queueMutex);
  _queue.push_back(pending);
  _queued.notify_one();
}

StoredInventory SqliteStorage::Apply(const Pending& pending) {
  const std::string& userId = pending.userId;
  std::optional<StoredInventory> current;
  {
    sqlite3_stmt* select = _select.get();
    Reset reset{select};
    sqlite3_bind_text(select, 1, userId.data(), static_cast<int>(userId.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(select);
    if (rc == SQLITE_ROW) {
      current = InventoryFrom(Cursor{select});
    } else if (rc != SQLITE_DONE) {
      Fail("load for update");
    }
  }
  StoredInventory next{.json = pending.change(current), .revision = 0, .updatedAt = UnixNow()};
  sqlite3_stmt* upsert = _upsert.get();
  Reset reset{upsert};
  sqlite3_bind_text(upsert, 1, userId.data(), static_cast<int>(userId.size()), SQLITE_STATIC);
  sqlite3_bind_text(upsert, 2, next.json.data(), static_cast<int>(next.json.size()), SQLITE_STATIC);
  sqlite3_bind_int64(upsert, 3, next.updatedAt);
  if (sqlite3_step(upsert) != SQLITE_ROW) Fail("store");
  next.revision = sqlite3_column_int64(upsert, 0);
  return next;
}

void SqliteStorage::Writes() {
  std::vector<Pending*> batch;
  std::vector<Pending*> answers;
  for (;;) {
    {
      std::unique_lock lock(_queueMutex);
      _queued.wait(lock, [&] { return !_queue.empty() || _writerStopping; });
      if (_queue.empty()) return;
      batch.swap(_queue);
    }
    std::exception_ptr batchError;
    try {
      Run(_begin.get());
      for (Pending* p : batch) {
        Run(_savepoint.get());
        try {
          p->result = Apply(*p);
          Run(_release.get());
        } catch (...) {
          p->error = std::current_exception();
          WriteFailed(_db.get(), p->error);
          sqlite3_exec(_db.get(), "ROLLBACK TO one; RELEASE one", nullptr, nullptr, nullptr);
        }
      }
      Run(_commit.get());
      ++_commits;
    } catch (...) {
      batchError = std::current_exception();
      WriteFailed(_db.get(), batchError);
      sqlite3_exec(_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (_resetJournal.exchange(false)) {
      sqlite3_wal_checkpoint_v2(_db.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    }
    {
      std::lock_guard lock(_queueMutex);
      for (Pending* p : batch) {
        // Nothing of a batch whose commit failed was stored.
        if (batchError && !p->error) p->error = batchError;
        if (p->then) {
          answers.push_back(p);
          continue;
        }
        p->done = true;
        // Under the lock: the waiter cannot see done, return and destroy `p` before this.
        p->written.notify_one();
      }
    }
    batch.clear();
    // Queued ones are answered outside the lock (their callers may queue more from there); a waited
    // one may be gone already, so only these are touched now.
    for (Pending* p : answers) {
      std::unique_ptr<Pending> owned(p);
      try {
        owned->then(std::move(owned->result), owned->error);
      } catch (const std::exception& e) {
        base::Log::Error("[Server] A stored update's answer failed: {0}", e.what());
      }
    }
    answers.clear();
  }
}

void SqliteStorage::Append(TelemetryStream stream, const std::vector<TelemetryRow>& rows) {
  ThrowIfFull();
  std::lock_guard lock(_telemetryMutex);
  sqlite3* db = _telemetryDb.get();
  try {
    AppendRows(db, stream, rows);
  } catch (...) {
    WriteFailed(db, std::current_exception());
    throw;
  }
}

void SqliteStorage::AppendRows(sqlite3* db, TelemetryStream stream, const std::vector<TelemetryRow>& rows) {
  Transaction transaction(db, "BEGIN IMMEDIATE");
  const SqliteStatement insert =
      PrepareOn(db,
                std::string("INSERT INTO ") + TelemetryTable(stream) + " (" + ColumnList(kTelemetryColumns) +
                    ") VALUES (" + Placeholders(kTelemetryColumns.size()) + ")",
                0, "prepare");
  for (const TelemetryRow& row : rows) {
    Reset reset{insert.get()};
    Binder binder{insert.get()};
    BindTelemetry(binder, row);
    if (sqlite3_step(insert.get()) != SQLITE_DONE) throw StorageError(std::string("append: ") + sqlite3_errmsg(db));
  }
  transaction.Commit();
  ++_commits;
}

std::vector<TelemetryRow> SqliteStorage::ReadAll(TelemetryStream stream) {
  std::lock_guard lock(_telemetryMutex);
  sqlite3* db = _telemetryDb.get();
  const SqliteStatement select = PrepareOn(db,
                                           "SELECT " + ColumnList(kTelemetryColumns) + " FROM " +
                                               TelemetryTable(stream) + " ORDER BY player, received_us, position",
                                           0, "read telemetry");
  std::vector<TelemetryRow> rows;
  int rc;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) rows.push_back(TelemetryFrom(Cursor{select.get()}));
  if (rc != SQLITE_DONE) throw StorageError(std::string("read telemetry: ") + sqlite3_errmsg(db));
  return rows;
}

namespace {

// Runs a statement with text and integer parameters (1-based, in order) on the accounts connection;
// calls row for each result row.
struct Param {
  const std::string* text = nullptr;
  std::int64_t number = 0;
};

int Step(sqlite3* db, const std::string& sql, std::initializer_list<Param> params,
         const std::function<void(sqlite3_stmt*)>& row = {}) {
  const SqliteStatement stmt = PrepareOn(db, sql, 0, "prepare");
  int i = 1;
  for (const Param& p : params) {
    if (p.text) {
      sqlite3_bind_text(stmt.get(), i, p.text->data(), static_cast<int>(p.text->size()), SQLITE_STATIC);
    } else {
      sqlite3_bind_int64(stmt.get(), i, p.number);
    }
    ++i;
  }
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW)
    if (row) row(stmt.get());
  if (rc != SQLITE_DONE) throw StorageError(sql + ": " + sqlite3_errmsg(db));
  return sqlite3_changes(db);
}

Param T(const std::string& s) { return Param{&s, 0}; }
Param N(std::int64_t v) { return Param{nullptr, v}; }

}  // namespace

void SqliteStorage::AddDevice(const DeviceRecord& device) {
  std::lock_guard lock(_telemetryMutex);
  sqlite3* db = _telemetryDb.get();
  const SqliteStatement insert = PrepareOn(
      db,
      "INSERT INTO devices (" + ColumnList(kDeviceColumns) + ") VALUES (" + Placeholders(kDeviceColumns.size()) + ")",
      0, "prepare");
  Binder binder{insert.get()};
  BindDevice(binder, device);
  if (sqlite3_step(insert.get()) != SQLITE_DONE) throw StorageError(std::string("add device: ") + sqlite3_errmsg(db));
}

std::optional<DeviceRecord> SqliteStorage::FindDevice(const std::string& deviceId) {
  std::lock_guard lock(_telemetryMutex);
  std::optional<DeviceRecord> found;
  Step(_telemetryDb.get(), "SELECT " + ColumnList(kDeviceColumns) + " FROM devices WHERE device_id = ?1", {T(deviceId)},
       [&](sqlite3_stmt* stmt) { found = DeviceFrom(Cursor{stmt}); });
  return found;
}

bool SqliteStorage::RevokeDevice(const std::string& deviceId, std::int64_t now) {
  std::lock_guard lock(_telemetryMutex);
  return Step(_telemetryDb.get(), "UPDATE devices SET revoked_at = ?2 WHERE device_id = ?1 AND revoked_at = 0",
              {T(deviceId), N(now)}) > 0;
}

void SqliteStorage::AddLinkCode(const std::string& codeHash, const std::string& playerId, std::int64_t expiresAt) {
  std::lock_guard lock(_telemetryMutex);
  Step(_telemetryDb.get(), "INSERT INTO link_codes (code_hash, player_id, expires_at) VALUES (?1, ?2, ?3)",
       {T(codeHash), T(playerId), N(expiresAt)});
}

std::optional<std::string> SqliteStorage::TakeLinkCode(const std::string& codeHash, std::int64_t now) {
  std::lock_guard lock(_telemetryMutex);
  std::optional<std::string> player;
  // One statement marks and answers, so two takers can never both see it unused.
  Step(_telemetryDb.get(),
       "UPDATE link_codes SET used = 1 WHERE code_hash = ?1 AND used = 0 AND expires_at > ?2 RETURNING player_id",
       {T(codeHash), N(now)}, [&](sqlite3_stmt* stmt) { player = Cursor{stmt}.Text(0); });
  return player;
}

void SqliteStorage::JoinInstall(const std::string& installId, const std::string& playerId) {
  std::lock_guard lock(_telemetryMutex);
  Step(_telemetryDb.get(),
       "INSERT INTO install_players (install_id, player_id) VALUES (?1, ?2) "
       "ON CONFLICT (install_id) DO NOTHING",
       {T(installId), T(playerId)});
}

std::vector<std::pair<std::string, std::string>> SqliteStorage::JoinedInstalls() {
  std::lock_guard lock(_telemetryMutex);
  std::vector<std::pair<std::string, std::string>> out;
  Step(_telemetryDb.get(), "SELECT install_id, player_id FROM install_players ORDER BY install_id", {},
       [&](sqlite3_stmt* stmt) { out.emplace_back(Cursor{stmt}.Text(0), Cursor{stmt}.Text(1)); });
  return out;
}

std::vector<std::string> SqliteStorage::ErasePlayer(const std::string& playerId, std::int64_t now) {
  std::lock_guard lock(_telemetryMutex);
  sqlite3* db = _telemetryDb.get();
  Transaction transaction(db, "BEGIN IMMEDIATE");
  std::vector<std::string> devices;
  Step(db, "UPDATE devices SET revoked_at = ?2 WHERE player_id = ?1 AND revoked_at = 0 RETURNING device_id",
       {T(playerId), N(now)}, [&](sqlite3_stmt* stmt) { devices.push_back(Cursor{stmt}.Text(0)); });
  const std::string player = "player:" + playerId;
  for (const char* table : {"analytics_events", "crash_reports"}) {
    Step(db, std::string("DELETE FROM ") + table + " WHERE player = ?1", {T(player)});
    Step(db,
         std::string("DELETE FROM ") + table +
             " WHERE player IN (SELECT 'install:' || install_id FROM install_players WHERE player_id = ?1)",
         {T(playerId)});
  }
  Step(db, "DELETE FROM install_players WHERE player_id = ?1", {T(playerId)});
  Step(db, "DELETE FROM link_codes WHERE player_id = ?1", {T(playerId)});
  Step(db, "DELETE FROM inventories WHERE user_id = ?1", {T(playerId)});
  transaction.Commit();
  return devices;
}

}  // namespace server
