/*
 * Runs each storage operation on a libpq connection borrowed from a bounded pool, and hands queued
 * loads and updates to background threads that work in batches. Direct operations take a Lease,
 * send parameterised statements through Run, and give the connection back when the Lease goes. A
 * queued operation becomes a Pending in a Lane; the lane's thread takes a batch, fills in a result
 * or an error for each entry, and calls the callbacks once its lease has ended. _mutex guards the
 * pool's idle list and open count, while each lane has a mutex of its own. The schema is migrated
 * before any thread starts.
 */
#include "server/PostgresStorage.h"

#include <libpq-fe.h>

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <string>

#include "base/Log.h"
#include "server/AccessToken.h"
#include "server/Migrations.h"
#include "server/Tables.h"

namespace server {

// Defined here so that the header can do with a forward declaration of pg_conn and need not
// include libpq.
void PgFinish::operator()(pg_conn* conn) const { PQfinish(conn); }

namespace {

// Any number that names "our migration" among advisory locks of other programs on the same database.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7416057)";

struct PgClear {
  void operator()(PGresult* res) const { PQclear(res); }
};
using Result = std::unique_ptr<PGresult, PgClear>;

// Parameterised only: values never become part of the statement text.
Result Run(pg_conn* conn, const std::string& sql, const std::vector<const std::string*>& params = {}) {
  // Only pointers are collected, so the strings behind params must stay alive and unchanged until
  // the call returns.
  std::vector<const char*> values;
  for (const auto* p : params) values.push_back(p->c_str());
  // No parameter types are given, so the server infers them and numbers need casts in the SQL. The
  // final 0 asks for results as text, which is why Int parses them.
  Result res(
      PQexecParams(conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
  const auto status = PQresultStatus(res.get());
  // A null result, as after a lost connection, reports PGRES_FATAL_ERROR here and so throws as
  // well.
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) throw StorageError(sql + ": " + PQerrorMessage(conn));
  return res;
}

// Params are borrowed: the strings they point at must live until RunTogether returns.
struct Statement {
  std::string sql;
  std::vector<const std::string*> params;
};

// The statements sent at once and their results read at once (libpq's pipeline mode): one round trip
// to the database instead of one each. The first failure is thrown once every result is read, so the
// connection takes the next statement (a ROLLBACK: the database skipped the ones after the failure).
std::vector<Result> RunTogether(pg_conn* conn, const std::vector<Statement>& statements) {
  if (PQenterPipelineMode(conn) != 1) throw StorageError(std::string("pipeline: ") + PQerrorMessage(conn));
  std::string error;
  std::size_t sent = 0;
  for (const auto& statement : statements) {
    std::vector<const char*> values;
    for (const auto* p : statement.params) values.push_back(p->c_str());
    if (PQsendQueryParams(conn, statement.sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                          nullptr, 0) != 1) {
      // Stop sending, but do not throw yet: the statements already sent must still be synced and
      // read, or the connection could not leave pipeline mode.
      error = statement.sql + ": " + PQerrorMessage(conn);
      break;
    }
    ++sent;
  }
  // The sync ends the pipeline and is also the point where the server resumes after a failure,
  // having skipped what came between.
  const bool synced = PQpipelineSync(conn) == 1;
  if (!synced && error.empty()) error = std::string("pipeline sync: ") + PQerrorMessage(conn);
  std::vector<Result> results;
  for (std::size_t i = 0; i < sent && synced; ++i) {
    Result r(PQgetResult(conn));
    if (!r) {
      if (error.empty()) error = statements[i].sql + ": " + PQerrorMessage(conn);
      break;
    }
    const auto status = PQresultStatus(r.get());
    // Only the first error is kept. If the second of three statements fails, the third reports
    // PGRES_PIPELINE_ABORTED, which would otherwise hide the real cause.
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && error.empty()) {
      error = statements[i].sql + ": " + PQresultErrorMessage(r.get());
    }
    // Each statement's results end with a null one.
    while (PGresult* rest = PQgetResult(conn)) PQclear(rest);
    // Results keep the order of the statements, so a caller can pick one by position.
    results.push_back(std::move(r));
  }
  if (synced) {
    // Up to the sync's own result; then the connection leaves pipeline mode.
    while (PGresult* r = PQgetResult(conn)) {
      const bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
      PQclear(r);
      if (sync) break;
    }
  }
  // Leaving fails while results are still unread, so this comes after the draining above. Its
  // message counts only if nothing failed earlier.
  if (PQexitPipelineMode(conn) != 1 && error.empty()) error = std::string("pipeline: ") + PQerrorMessage(conn);
  if (!error.empty()) throw StorageError(error);
  return results;
}

// A NULL comes back from libpq as empty text, on which std::stoll throws, so this suits only
// columns that are NOT NULL or wrapped in COALESCE.
std::int64_t Int(const Result& r, int row, int column) { return std::stoll(PQgetvalue(r.get(), row, column)); }

// One row of a result, for the tables' row builders.
struct Cursor {
  // Borrowed, so a cursor must not outlive its result. Text returns a copy, which may.
  const Result& r;
  int row;
  std::string Text(int column) const { return PQgetvalue(r.get(), row, column); }
  int Int32(int column) const { return static_cast<int>(Int(r, row, column)); }
  std::int64_t Int64(int column) const { return Int(r, row, column); }
};

// Every value goes as text; the statement's casts give it its type.
struct Binder {
  // Must be sized to the column count before binding. at() throws for a column outside it instead
  // of growing the vector, which would move the strings that parameters point at.
  std::vector<std::string> values;
  void Text(int column, const std::string& s) { values.at(column) = s; }
  void Int32(int column, int v) { values.at(column) = std::to_string(v); }
  void Int64(int column, std::int64_t v) { values.at(column) = std::to_string(v); }
};

// The keys of a map keyed by player id as statement parameters: ids points at them in order, the text
// returned is "$1, $2, ..." for an IN list.
template <typename Map>
std::string IdParameters(const Map& byId, std::vector<const std::string*>& ids) {
  // ids must come in empty for the numbering to start at $1. The pointers lead to keys inside the
  // map, so the map has to outlive the statement that uses them.
  std::string list;
  for (const auto& entry : byId) {
    ids.push_back(&entry.first);
    list += (list.empty() ? "$" : ", $") + std::to_string(ids.size());
  }
  return list;
}

// "$1, $2::bigint, ..."
template <std::size_t N>
std::string Placeholders(const std::array<Column, N>& columns) {
  // Parameter numbers are array positions plus one: an Int64 column at index 1 becomes
  // "$2::bigint". Values must therefore be bound in the order of the same array.
  std::string out;
  for (std::size_t i = 0; i < N; ++i) {
    out += (i ? ", $" : "$") + std::to_string(i + 1);
    if (columns[i].type == ColumnType::Int32) out += "::integer";
    if (columns[i].type == ColumnType::Int64) out += "::bigint";
  }
  return out;
}

}  // namespace

// A pooled connection for one operation. Left by an exception, it is closed instead of pooled in an
// unknown transaction state (closing rolls an open transaction back).
class PostgresStorage::Lease {
 public:
  // The number of exceptions in flight is stored, not just whether there is one, so a lease taken
  // during unwinding can still end as healthy. If Acquire throws, the lease never existed and
  // nothing is released.
  explicit Lease(PostgresStorage& owner)
      : _owner(owner), _conn(owner.Acquire()), _exceptions(std::uncaught_exceptions()) {}
  ~Lease() {
    // A higher count means an exception is passing through the lease's own scope; one caught
    // inside that scope leaves the connection poolable. The status check adds connections that
    // broke without an exception reaching here.
    const bool healthy = std::uncaught_exceptions() == _exceptions && PQstatus(_conn.get()) == CONNECTION_OK;
    _owner.Release(std::move(_conn), healthy);
  }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  pg_conn* operator*() const { return _conn.get(); }

 private:
  PostgresStorage& _owner;
  PgConnection _conn;
  int _exceptions;
};

// One queued request of either kind. A load leaves change empty and puts its callback in written.
// An empty result with no error means that the player has no record.
struct PostgresStorage::Pending {
  std::string userId;
  Change change;
  Written written;
  std::optional<StoredInventory> result;
  std::exception_ptr error;
};

// The queue of one worker thread; mutex guards queue and stopping. Lanes are held by pointer, so
// their address stays the same for the thread that refers to them.
struct PostgresStorage::Lane {
  std::mutex mutex;
  std::condition_variable queued;
  std::vector<std::unique_ptr<Pending>> queue;
  bool stopping = false;
  std::thread thread;
};

PostgresStorage::PostgresStorage(std::string url, const StorageOptions& options)
    : _url(std::move(url)),
      _capacity(std::max<std::size_t>(options.connections, 1)),
      _maxBatch(std::max<std::size_t>(options.maxBatch, 1)) {
  // Comes first because the threads need the tables, and because a failure here then leaves the
  // constructor with no thread running.
  Migrate();
  for (std::size_t i = 0; i < std::max<std::size_t>(options.writers, 1); ++i) {
    Lane& lane = *_writers.emplace_back(std::make_unique<Lane>());
    lane.thread = std::thread([this, &lane] { Writes(lane); });
  }
  for (std::size_t i = 0; i < std::max<std::size_t>(options.readers, 1); ++i) {
    Lane& lane = *_readers.emplace_back(std::make_unique<Lane>());
    lane.thread = std::thread([this, &lane] { Reads(lane); });
  }
}

PostgresStorage::~PostgresStorage() {
  // What is queued is still done and answered.
  for (auto* lanes : {&_writers, &_readers}) {
    for (auto& lane : *lanes) {
      {
        std::lock_guard lock(lane->mutex);
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep.
        lane->stopping = true;
      }
      lane->queued.notify_one();
    }
  }
  // Joined in a second pass: by now every lane has been told to stop, so they all finish their
  // queues side by side.
  for (auto* lanes : {&_writers, &_readers}) {
    for (auto& lane : *lanes) lane->thread.join();
  }
}

PgConnection PostgresStorage::Connect() {
  // PQconnectdb hands back an object for a failed attempt too, to carry the error message. The
  // owner finishes it when the throw below leaves.
  PgConnection conn(PQconnectdb(_url.c_str()));
  if (PQstatus(conn.get()) != CONNECTION_OK) {
    // The URL may carry a password, so it is not repeated here.
    throw StorageError(std::string("cannot connect to PostgreSQL: ") + PQerrorMessage(conn.get()));
  }
  // Notices ("relation already exists, skipping") are expected and would only clutter the request log.
  PQsetNoticeProcessor(
      conn.get(), [](void*, const char*) {}, nullptr);
  return conn;
}

// Takes an idle connection if there is one, opens a new one while fewer than _capacity exist, and
// otherwise waits. _open counts connections that are idle, leased or still being opened.
PgConnection PostgresStorage::Acquire() {
  // A request waits for a connection rather than failing; only one that waits this long gets a 503.
  const auto deadline = std::chrono::steady_clock::now() + kAcquireWait;
  std::unique_lock lock(_mutex);
  for (;;) {
    // The deadline is fixed once for the whole call, so further rounds of the loop do not extend
    // the wait.
    if (!_freed.wait_until(lock, deadline, [&] { return !_idle.empty() || _open < _capacity; }))
      throw StorageError("no PostgreSQL connection came free in time");
    if (!_idle.empty()) {
      PgConnection conn = std::move(_idle.back());
      _idle.pop_back();
      return conn;
    }
    // The slot is claimed before the lock is dropped for the slow connect. With a capacity of 2
    // and one open, a second caller arriving meanwhile sees 2 and waits instead of opening a
    // third.
    ++_open;
    lock.unlock();
    try {
      return Connect();
    } catch (const StorageError&) {
      lock.lock();
      --_open;
      // The database refused one more (its own limit, or restarting): with connections of ours
      // open, wait for one of them instead; with none, the database is down.
      if (_open == 0 || std::chrono::steady_clock::now() >= deadline) throw;
      // The condition at the top of the loop would be true at once, since a slot is free, and the
      // loop would hammer the database with attempts. So this waits until a connection is idle or
      // one more has closed. Once the deadline has passed, a further failed attempt throws.
      const std::size_t open = _open;
      _freed.wait_until(lock, deadline, [&] { return !_idle.empty() || _open < open; });
    }
  }
}

void PostgresStorage::Release(PgConnection conn, bool healthy) {
  std::lock_guard lock(_mutex);
  if (healthy) {
    _idle.push_back(std::move(conn));
  } else {
    // Closed before the count drops, so a waiter cannot open a replacement while this one still
    // exists.
    conn.reset();
    --_open;
  }
  // Both branches give a waiter what it needs: an idle connection or a free slot.
  _freed.notify_one();
}

// Everything is one transaction, and PostgreSQL rolls back schema changes too, so a failing step
// leaves the database at the version it had.
void PostgresStorage::Migrate() {
  Lease conn(*this);
  Run(*conn, "BEGIN");
  // Taken before the version is read and held until the transaction ends: a second process waits
  // here, then reads the version the first one committed and finds no steps left.
  Run(*conn, kMigrationLock);
  Run(*conn, std::string(kSchemaVersionTable));
  int version = static_cast<int>(Int(Run(*conn, "SELECT COALESCE(MAX(version), 0) FROM schema_version"), 0, 0));
  // A schema newer than this server is refused untouched. The exception closes the leased
  // connection, which also frees the lock.
  if (version > kSchemaVersion) {
    throw StorageError("the database has schema version " + std::to_string(version) + ", this server knows " +
                       std::to_string(kSchemaVersion));
  }
  // The version is the index of the next step: from version 6 this runs kMigrations[6] and
  // kMigrations[7] and ends at 8. An empty version table reads as 0 and runs them all.
  for (; version < kSchemaVersion; ++version) Run(*conn, std::string(kMigrations[version]));
  const std::string v = std::to_string(version);
  // Delete and insert keep the table at a single row.
  Run(*conn, "DELETE FROM schema_version");
  Run(*conn, "INSERT INTO schema_version (version) VALUES ($1::integer)", {&v});
  Run(*conn, "COMMIT");
}

int PostgresStorage::SchemaVersion() {
  Lease conn(*this);
  return static_cast<int>(Int(Run(*conn, "SELECT COALESCE(MAX(version), 0) FROM schema_version"), 0, 0));
}

std::optional<StoredInventory> PostgresStorage::Load(const std::string& userId) {
  Lease conn(*this);
  static const std::string sql =
      "SELECT " + ColumnList(kInventoryColumns) + " FROM inventories WHERE user_id = $1 AND data IS NOT NULL";
  const Result r = Run(*conn, sql, {&userId});
  if (PQntuples(r.get()) == 0) return std::nullopt;
  return InventoryFrom(Cursor{r, 0});
}

StoredInventory PostgresStorage::Update(const std::string& userId, const Change& change) {
  Lease conn(*this);
  Run(*conn, "BEGIN");
  // The row must exist to be locked; a first write by two processes at once waits here for the other.
  Run(*conn,
      "INSERT INTO inventories (user_id, data, updated_at) VALUES ($1, NULL, 0) ON CONFLICT (user_id) DO NOTHING",
      {&userId});
  std::optional<StoredInventory> current;
  {
    static const std::string sql =
        "SELECT " + ColumnList(kInventoryColumns) + " FROM inventories WHERE user_id = $1 FOR UPDATE";
    const Result r = Run(*conn, sql, {&userId});
    // NULL data marks a row that exists only to be locked, so the change is given no record, as
    // for a new player.
    if (PQntuples(r.get()) == 1 && !PQgetisnull(r.get(), 0, kInvData)) current = InventoryFrom(Cursor{r, 0});
  }
  // The change runs with the row lock and the connection held, so a slow one holds up other
  // writers of this player. If it throws, the lease closes the connection and the inserted row
  // vanishes with the transaction.
  StoredInventory next{.json = change(current), .revision = 0, .updatedAt = UnixNow()};
  const std::string updatedAt = std::to_string(next.updatedAt);
  const Result r = Run(*conn,
                       "UPDATE inventories SET data = $2, updated_at = $3::bigint, revision = revision + 1 "
                       "WHERE user_id = $1 RETURNING revision",
                       {&userId, &next.json, &updatedAt});
  // The column starts at 0 and the statement adds 1, so a first write returns revision 1.
  next.revision = Int(r, 0, 0);
  Run(*conn, "COMMIT");
  return next;
}

namespace {
// Parameters go out as C strings, so an id of "ab", a NUL and "c" would arrive as "ab" and name a
// different record.
bool HasNul(const std::string& id) { return id.find('\0') != std::string::npos; }
// The database's text cannot hold it; refused before it is queued, it cannot fail a batch.
std::exception_ptr NulError() { return std::make_exception_ptr(StorageError("a player id with a NUL byte")); }
}  // namespace

void PostgresStorage::Queue(Lane& lane, std::unique_ptr<Pending> pending) {
  std::lock_guard lock(lane.mutex);
  lane.queue.push_back(std::move(pending));
  // One wake-up is enough, as each lane has a single thread waiting on it.
  lane.queued.notify_one();
}

// Moves up to _maxBatch entries from the front, in queue order, and leaves the rest for the next
// call: with 150 waiting and a cap of 100 it takes 100, then 50. It appends, so batch must come in
// empty.
bool PostgresStorage::TakeBatch(Lane& lane, std::vector<std::unique_ptr<Pending>>& batch) const {
  std::unique_lock lock(lane.mutex);
  lane.queued.wait(lock, [&] { return !lane.queue.empty() || lane.stopping; });
  // The wait ends with an empty queue only when the lane is stopping, so false tells the worker to
  // finish, and only after the queue has been drained.
  if (lane.queue.empty()) return false;
  const auto take = static_cast<std::ptrdiff_t>(std::min(lane.queue.size(), _maxBatch));
  std::move(lane.queue.begin(), lane.queue.begin() + take, std::back_inserter(batch));
  lane.queue.erase(lane.queue.begin(), lane.queue.begin() + take);
  return true;
}

void PostgresStorage::AnswerAll(std::vector<std::unique_ptr<Pending>>& batch) {
  for (auto& p : batch) {
    try {
      // Each callback has its own try, so a failing one does not keep the others from their
      // answers.
      p->written(std::move(p->result), p->error);
    } catch (const std::exception& e) {
      base::Log::Error("[Server] A queued storage answer failed: {0}", e.what());
    }
  }
  batch.clear();
}

// A refused id is answered at once on the caller's thread; every other answer comes from the
// lane's thread.
void PostgresStorage::UpdateQueued(std::string userId, Change change, Written written) {
  if (HasNul(userId)) {
    written(std::nullopt, NulError());
    return;
  }
  // The same id gives the same lane each time, which keeps a player's updates in order within this
  // process. The lane is chosen before userId is moved away below.
  Lane& lane = *_writers[std::hash<std::string>{}(userId) % _writers.size()];
  Queue(lane, std::make_unique<Pending>(
                  Pending{std::move(userId), std::move(change), std::move(written), std::nullopt, nullptr}));
}

void PostgresStorage::LoadQueued(std::string userId, Loaded loaded) {
  if (HasNul(userId)) {
    loaded(std::nullopt, NulError());
    return;
  }
  // Loads of one player meet in the same lane and can share a row read. They are not ordered
  // against queued updates: a load may return the record as it was before an update still waiting
  // in a writer's lane.
  Lane& lane = *_readers[std::hash<std::string>{}(userId) % _readers.size()];
  Queue(lane, std::make_unique<Pending>(Pending{std::move(userId), {}, std::move(loaded), std::nullopt, nullptr}));
}

void PostgresStorage::Reads(Lane& lane) {
  std::vector<std::unique_ptr<Pending>> batch;
  while (TakeBatch(lane, batch)) {
    try {
      std::map<std::string, std::optional<StoredInventory>> found;
      // Repeated ids collapse into one entry, so three loads for two players ask for two ids. An
      // entry that no row fills stays empty, and is answered as no record rather than as an error.
      for (const auto& p : batch) found.try_emplace(p->userId);
      std::vector<const std::string*> ids;
      const std::string list = IdParameters(found, ids);
      // The temporary lease ends with this statement, so the connection is back in the pool while
      // the rows are unpacked; the result owns its data.
      const Result r = Run(*Lease(*this),
                           "SELECT user_id, " + ColumnList(kInventoryColumns) + " FROM inventories WHERE user_id IN (" +
                               list + ") AND data IS NOT NULL",
                           ids);
      for (int i = 0; i < PQntuples(r.get()); ++i) {
        const auto it = found.find(PQgetvalue(r.get(), i, 0));
        if (it == found.end()) continue;
        // user_id comes first in the select list, which shifts the inventory columns by one.
        it->second = StoredInventory{.json = PQgetvalue(r.get(), i, 1 + kInvData),
                                     .revision = Int(r, i, 1 + kInvRevision),
                                     .updatedAt = Int(r, i, 1 + kInvUpdatedAt)};
      }
      for (auto& p : batch) p->result = found.at(p->userId);
    } catch (...) {
      const std::exception_ptr error = std::current_exception();
      for (auto& p : batch) {
        // Some results may have been filled in before the exception, and an answer must not carry
        // both.
        p->result.reset();
        p->error = error;
      }
    }
    AnswerAll(batch);
  }
}

void PostgresStorage::Writes(Lane& lane) {
  std::vector<std::unique_ptr<Pending>> batch;
  while (TakeBatch(lane, batch)) {
    try {
      // Outside the inner try on purpose: with no connection to be had there is nothing to retry,
      // and the whole batch gets that error.
      Lease conn(*this);
      // Only a StorageError gets the second attempt. Any other exception goes to the outer catch,
      // and the lease closes the connection together with its open transaction.
      try {
        CommitBatch(*conn, batch);
      } catch (const StorageError& e) {
        // A statement failed (a record the database refuses, a deadlock with another process): nothing
        // of the batch is stored, so each update is tried again on its own.
        const Result rollback(PQexec(*conn, "ROLLBACK"));
        if (PQstatus(*conn) != CONNECTION_OK) throw;
        base::Log::Warning("[Server] A batch of uploads failed, storing them one by one: {0}", e.what());
        // CommitBatch may already have set results and errors for work that is now undone. Every
        // change runs again from the stored record.
        for (auto& p : batch) {
          p->result.reset();
          p->error = nullptr;
        }
        CommitEach(*conn, batch);
      }
    } catch (...) {
      // Nothing without its own answer was committed (or it is unknown whether the commit arrived).
      const std::exception_ptr error = std::current_exception();
      for (auto& p : batch) {
        // An update that failed by itself keeps its own error.
        if (p->error) continue;
        p->result.reset();
        p->error = error;
      }
    }
    AnswerAll(batch);
  }
}

void PostgresStorage::CommitBatch(pg_conn* conn, std::vector<std::unique_ptr<Pending>>& batch) {
  // The state of one player during the batch: current is what the next change is given, revision
  // counts up here because the final UPDATE writes it as a plain value, and changed tells whether
  // there is anything to write.
  struct Row {
    std::optional<StoredInventory> current;
    std::int64_t revision = 0;
    bool changed = false;
  };
  // Byte order of ids, the order every batch locks its rows in.
  std::map<std::string, Row> rows;
  for (const auto& p : batch) rows.try_emplace(p->userId);
  std::vector<const std::string*> ids;
  const std::string list = IdParameters(rows, ids);
  std::string values;
  // For two ids this gives "($1, NULL, 0), ($2, NULL, 0)", reusing the parameters of the IN list.
  for (std::size_t i = 1; i <= ids.size(); ++i) values += (i > 1 ? ", ($" : "($") + std::to_string(i) + ", NULL, 0)";
  // Opening, making sure the rows exist and locking them: one round trip.
  {
    // The INSERT lists the ids in the map's order as well, since it can wait on rows another
    // process is inserting. COLLATE "C" makes the SELECT lock in that same byte order, whatever
    // the database's collation.
    const auto results = RunTogether(
        conn,
        {{"BEGIN", {}},
         {"INSERT INTO inventories (user_id, data, updated_at) VALUES " + values + " ON CONFLICT (user_id) DO NOTHING",
          ids},
         {"SELECT user_id, " + ColumnList(kInventoryColumns) + " FROM inventories WHERE user_id IN (" + list +
              ") ORDER BY user_id COLLATE \"C\" FOR UPDATE",
          ids}});
    const Result& r = results.back();
    for (int i = 0; i < PQntuples(r.get()); ++i) {
      Row& row = rows.at(PQgetvalue(r.get(), i, 0));
      row.revision = Int(r, i, 1 + kInvRevision);
      if (!PQgetisnull(r.get(), i, 1 + kInvData)) {
        row.current = StoredInventory{.json = PQgetvalue(r.get(), i, 1 + kInvData),
                                      .revision = row.revision,
                                      .updatedAt = Int(r, i, 1 + kInvUpdatedAt)};
      }
    }
  }
  // Each change sees what the one before it left, as if they ran one after the other.
  for (auto& p : batch) {
    Row& row = rows.at(p->userId);
    try {
      std::string json = p->change(row.current);
      // Reached only if the change did not throw, so a failed one uses up no revision. With
      // revision 7 and three updates of which the second throws, the first is answered with 8, the
      // third builds on it and gets 9, and only 9 is written.
      row.current = StoredInventory{.json = std::move(json), .revision = ++row.revision, .updatedAt = UnixNow()};
      row.changed = true;
      // Not visible to the caller yet: answers go out after the commit, and Writes clears this if
      // the commit fails.
      p->result = row.current;
    } catch (...) {
      p->error = std::current_exception();
    }
  }
  std::vector<std::string> texts;
  std::vector<const std::string*> params;
  std::vector<const std::string*> untouched;
  // params points into texts, so texts must not reallocate while it fills. Each row adds at most
  // two strings, which this reserves up front.
  texts.reserve(rows.size() * 2);
  std::string set;
  for (const auto& [id, row] : rows) {
    if (!row.changed) {
      untouched.push_back(&id);
      continue;
    }
    // Four parameters per changed player: the first takes $1 to $4, the second $5 to $8, in the
    // column order of v below.
    const std::size_t n = params.size();
    set += (set.empty() ? "($" : ", ($") + std::to_string(n + 1) + ", $" + std::to_string(n + 2) + ", $" +
           std::to_string(n + 3) + "::bigint, $" + std::to_string(n + 4) + "::bigint)";
    texts.push_back(std::to_string(row.current->updatedAt));
    texts.push_back(std::to_string(row.current->revision));
    params.insert(params.end(), {&id, &row.current->json, &texts[texts.size() - 2], &texts.back()});
  }
  // Writing and committing: one more round trip.
  std::vector<Statement> finish;
  // With no changed player the VALUES list would be empty, which is not valid SQL, so the
  // statement is left out.
  if (!params.empty()) {
    finish.push_back(
        {"UPDATE inventories AS i SET data = v.data, updated_at = v.updated_at, revision = v.revision FROM (VALUES " +
             set + ") AS v (user_id, data, updated_at, revision) WHERE i.user_id = v.user_id",
         params});
  }
  if (!untouched.empty()) {
    // A first write that failed leaves no empty row behind.
    std::string these;
    for (std::size_t i = 1; i <= untouched.size(); ++i) these += (i > 1 ? ", $" : "$") + std::to_string(i);
    // Untouched players may also have a stored record whose change failed; the NULL test keeps
    // those.
    finish.push_back({"DELETE FROM inventories WHERE user_id IN (" + these + ") AND data IS NULL", untouched});
  }
  finish.push_back({"COMMIT", {}});
  RunTogether(conn, finish);
}

// The fallback for a failed batch: one transaction with a savepoint around each update, so a
// failure undoes only its own. A later update of the same player still sees the earlier one, as a
// transaction sees its own writes.
void PostgresStorage::CommitEach(pg_conn* conn, std::vector<std::unique_ptr<Pending>>& batch) {
  Run(conn, "BEGIN");
  for (auto& p : batch) {
    Run(conn, "SAVEPOINT one");
    try {
      // Inside the savepoint, so a failed first write takes its empty row back with it.
      Run(conn,
          "INSERT INTO inventories (user_id, data, updated_at) VALUES ($1, NULL, 0) ON CONFLICT (user_id) DO NOTHING",
          {&p->userId});
      std::optional<StoredInventory> current;
      {
        static const std::string sql =
            "SELECT " + ColumnList(kInventoryColumns) + " FROM inventories WHERE user_id = $1 FOR UPDATE";
        const Result r = Run(conn, sql, {&p->userId});
        if (PQntuples(r.get()) == 1 && !PQgetisnull(r.get(), 0, kInvData)) current = InventoryFrom(Cursor{r, 0});
      }
      StoredInventory next{.json = p->change(current), .revision = 0, .updatedAt = UnixNow()};
      const std::string updatedAt = std::to_string(next.updatedAt);
      const Result r = Run(conn,
                           "UPDATE inventories SET data = $2, updated_at = $3::bigint, revision = revision + 1 "
                           "WHERE user_id = $1 RETURNING revision",
                           {&p->userId, &next.json, &updatedAt});
      next.revision = Int(r, 0, 0);
      Run(conn, "RELEASE one");
      p->result = std::move(next);
    } catch (...) {
      p->error = std::current_exception();
      // Takes back only this update; a connection that broke fails the rest below.
      Run(conn, "ROLLBACK TO one");
      // ROLLBACK TO leaves the savepoint in place, so it is released too, or one would remain for
      // each failure.
      Run(conn, "RELEASE one");
    }
  }
  // The results above count only once this succeeds. If it throws, Writes replaces them with the
  // error.
  Run(conn, "COMMIT");
}

// Stores all rows or none. An empty list only opens and closes a transaction.
void PostgresStorage::Append(TelemetryStream stream, const std::vector<TelemetryRow>& rows) {
  Lease conn(*this);
  // Table and column names cannot be parameters, so they are joined into the text; the row values
  // go through the placeholders.
  const std::string sql = std::string("INSERT INTO ") + TelemetryTable(stream) + " (" + ColumnList(kTelemetryColumns) +
                          ") VALUES (" + Placeholders(kTelemetryColumns) + ")";
  Run(*conn, "BEGIN");
  Binder binder{std::vector<std::string>(kTelemetryColumns.size())};
  std::vector<const std::string*> params;
  // The pointers are taken once and serve every row, because binding assigns to the strings in
  // place and does not resize the vector.
  for (const std::string& value : binder.values) params.push_back(&value);
  for (const TelemetryRow& row : rows) {
    BindTelemetry(binder, row);
    Run(*conn, sql, params);
  }
  Run(*conn, "COMMIT");
}

std::vector<TelemetryRow> PostgresStorage::ReadAll(TelemetryStream stream) {
  Lease conn(*this);
  // position separates rows of one player that share the same received_us.
  const Result r = Run(*conn, "SELECT " + ColumnList(kTelemetryColumns) + " FROM " + TelemetryTable(stream) +
                                  " ORDER BY player, received_us, position");
  std::vector<TelemetryRow> rows;
  for (int i = 0; i < PQntuples(r.get()); ++i) rows.push_back(TelemetryFrom(Cursor{r, i}));
  return rows;
}

// A single statement commits by itself, so no BEGIN is needed. device_id is the primary key, so
// adding the same device twice throws.
void PostgresStorage::AddDevice(const DeviceRecord& device) {
  Lease conn(*this);
  Binder binder{std::vector<std::string>(kDeviceColumns.size())};
  BindDevice(binder, device);
  std::vector<const std::string*> params;
  for (const std::string& value : binder.values) params.push_back(&value);
  Run(*conn, "INSERT INTO devices (" + ColumnList(kDeviceColumns) + ") VALUES (" + Placeholders(kDeviceColumns) + ")",
      params);
}

// A revoked device is found too, as the query does not look at revoked_at.
std::optional<DeviceRecord> PostgresStorage::FindDevice(const std::string& deviceId) {
  Lease conn(*this);
  static const std::string sql = "SELECT " + ColumnList(kDeviceColumns) + " FROM devices WHERE device_id = $1";
  const Result r = Run(*conn, sql, {&deviceId});
  if (PQntuples(r.get()) == 0) return std::nullopt;
  return DeviceFrom(Cursor{r, 0});
}

// A revoked_at of 0 means not revoked, so now must not be 0. A second call changes nothing, keeps
// the first time and returns false, as does an unknown id.
bool PostgresStorage::RevokeDevice(const std::string& deviceId, std::int64_t now) {
  Lease conn(*this);
  const std::string at = std::to_string(now);
  const Result r = Run(*conn, "UPDATE devices SET revoked_at = $2::bigint WHERE device_id = $1 AND revoked_at = 0",
                       {&deviceId, &at});
  // PQcmdTuples gives the number of changed rows as text, "1" or "0" here.
  return std::string(PQcmdTuples(r.get())) != "0";
}

void PostgresStorage::AddLinkCode(const std::string& codeHash, const std::string& playerId, std::int64_t expiresAt) {
  Lease conn(*this);
  const std::string at = std::to_string(expiresAt);
  Run(*conn, "INSERT INTO link_codes (code_hash, player_id, expires_at) VALUES ($1, $2, $3::bigint)",
      {&codeHash, &playerId, &at});
}

// Unknown, used and expired codes all give the same empty answer. The expiry is exclusive: a code
// with expires_at 1000 can be taken at 999 but not at 1000.
std::optional<std::string> PostgresStorage::TakeLinkCode(const std::string& codeHash, std::int64_t now) {
  Lease conn(*this);
  const std::string at = std::to_string(now);
  // One statement marks and answers; the row lock makes a second taker see it used.
  const Result r = Run(*conn,
                       "UPDATE link_codes SET used = 1 WHERE code_hash = $1 AND used = 0 AND expires_at > $2::bigint "
                       "RETURNING player_id",
                       {&codeHash, &at});
  if (PQntuples(r.get()) == 0) return std::nullopt;
  return std::string(PQgetvalue(r.get(), 0, 0));
}

// The first player joined to an install stays; a later call for the same install is ignored
// without an error.
void PostgresStorage::JoinInstall(const std::string& installId, const std::string& playerId) {
  Lease conn(*this);
  Run(*conn,
      "INSERT INTO install_players (install_id, player_id) VALUES ($1, $2) "
      "ON CONFLICT (install_id) DO NOTHING",
      {&installId, &playerId});
}

std::vector<std::pair<std::string, std::string>> PostgresStorage::JoinedInstalls() {
  Lease conn(*this);
  const Result r = Run(*conn, "SELECT install_id, player_id FROM install_players ORDER BY install_id");
  std::vector<std::pair<std::string, std::string>> out;
  for (int i = 0; i < PQntuples(r.get()); ++i) out.emplace_back(PQgetvalue(r.get(), i, 0), PQgetvalue(r.get(), i, 1));
  return out;
}

// Removes the player's data in one transaction, so a failure erases nothing. Device rows stay but
// are revoked, and only the ids revoked by this call are returned, not those revoked before.
std::vector<std::string> PostgresStorage::ErasePlayer(const std::string& playerId, std::int64_t now) {
  Lease conn(*this);
  const std::string at = std::to_string(now);
  // Telemetry rows name their sender with a prefix: player 42 is stored as "player:42", an
  // anonymous install as "install:" and its id.
  const std::string player = "player:" + playerId;
  Run(*conn, "BEGIN");
  const Result r = Run(*conn,
                       "UPDATE devices SET revoked_at = $2::bigint WHERE player_id = $1 AND revoked_at = 0 "
                       "RETURNING device_id",
                       {&playerId, &at});
  std::vector<std::string> devices;
  for (int i = 0; i < PQntuples(r.get()); ++i) devices.emplace_back(PQgetvalue(r.get(), i, 0));
  for (const char* table : {"analytics_events", "crash_reports"}) {
    Run(*conn, std::string("DELETE FROM ") + table + " WHERE player = $1", {&player});
    Run(*conn,
        std::string("DELETE FROM ") + table +
            " WHERE player IN (SELECT 'install:' || install_id FROM install_players WHERE player_id = $1)",
        {&playerId});
  }
  // Only after the telemetry deletes, whose subquery needs these rows to find the player's
  // installs.
  Run(*conn, "DELETE FROM install_players WHERE player_id = $1", {&playerId});
  Run(*conn, "DELETE FROM link_codes WHERE player_id = $1", {&playerId});
  Run(*conn, "DELETE FROM inventories WHERE user_id = $1", {&playerId});
  Run(*conn, "COMMIT");
  return devices;
}

}  // namespace server
