#include "server/PostgresStorage.h"

#include <libpq-fe.h>

#include <string>

#include "records/IdentityToken.h"
#include "server/Migrations.h"

namespace server {
namespace {

// Any number that names "our migration" among advisory locks of other programs on the same database.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7416057)";

struct Result {
  PGresult* res = nullptr;
  ~Result() { PQclear(res); }
  bool Ok() const {
    const auto status = PQresultStatus(res);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  }
};

// Parameterised only: values never become part of the statement text.
void Run(pg_conn* conn, Result& out, const char* sql, std::initializer_list<const std::string*> params = {}) {
  std::vector<const char*> values;
  for (const auto* p : params) values.push_back(p->c_str());
  out.res = PQexecParams(conn, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
  if (!out.Ok()) throw StorageError(std::string(sql) + ": " + PQerrorMessage(conn));
}

void Run(pg_conn* conn, const char* sql, std::initializer_list<const std::string*> params = {}) {
  Result r;
  Run(conn, r, sql, params);
}

std::int64_t Int(const Result& r, int row, int column) { return std::stoll(PQgetvalue(r.res, row, column)); }

}  // namespace

// A pooled connection for one operation; a failure mid-way closes it instead of pooling a connection
// in an unknown transaction state.
class PostgresStorage::Lease {
 public:
  explicit Lease(PostgresStorage& owner) : _owner(owner), _conn(owner.Acquire()) {}
  ~Lease() { _owner.Release(_conn, _healthy && PQstatus(_conn) == CONNECTION_OK); }
  pg_conn* operator*() const { return _conn; }
  void Fail() { _healthy = false; }

 private:
  PostgresStorage& _owner;
  pg_conn* _conn;
  bool _healthy = true;
};

PostgresStorage::PostgresStorage(std::string url, std::size_t connections)
    : _url(std::move(url)), _capacity(connections ? connections : 1) {
  Migrate();
}

PostgresStorage::~PostgresStorage() {
  for (auto* conn : _idle) PQfinish(conn);
}

pg_conn* PostgresStorage::Connect() {
  pg_conn* conn = PQconnectdb(_url.c_str());
  if (PQstatus(conn) != CONNECTION_OK) {
    std::string message = PQerrorMessage(conn);
    PQfinish(conn);
    // The URL may carry a password, so it is not repeated here.
    throw StorageError("cannot connect to PostgreSQL: " + message);
  }
  // Notices ("relation already exists, skipping") are expected and would only clutter the request log.
  PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
  return conn;
}

pg_conn* PostgresStorage::Acquire() {
  std::unique_lock lock(_mutex);
  _freed.wait(lock, [&] { return !_idle.empty() || _open < _capacity; });
  if (!_idle.empty()) {
    pg_conn* conn = _idle.back();
    _idle.pop_back();
    return conn;
  }
  ++_open;
  lock.unlock();
  try {
    return Connect();
  } catch (...) {
    lock.lock();
    --_open;
    _freed.notify_one();
    throw;
  }
}

void PostgresStorage::Release(pg_conn* conn, bool healthy) {
  std::lock_guard lock(_mutex);
  if (healthy) {
    _idle.push_back(conn);
  } else {
    PQfinish(conn);
    --_open;
  }
  _freed.notify_one();
}

void PostgresStorage::Migrate() {
  Lease conn(*this);
  try {
    Run(*conn, "BEGIN");
    Run(*conn, kMigrationLock);
    Run(*conn, std::string(kSchemaVersionTable).c_str());
    Result r;
    Run(*conn, r, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
    int version = static_cast<int>(Int(r, 0, 0));
    if (version > kSchemaVersion) {
      throw StorageError("the database has schema version " + std::to_string(version) + ", this server knows " +
                         std::to_string(kSchemaVersion));
    }
    for (; version < kSchemaVersion; ++version) Run(*conn, std::string(kMigrations[version]).c_str());
    const std::string v = std::to_string(version);
    Run(*conn, "DELETE FROM schema_version");
    Run(*conn, "INSERT INTO schema_version (version) VALUES ($1::integer)", {&v});
    Run(*conn, "COMMIT");
  } catch (...) {
    conn.Fail();
    throw;
  }
}

int PostgresStorage::SchemaVersion() {
  Lease conn(*this);
  try {
    Result r;
    Run(*conn, r, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
    return static_cast<int>(Int(r, 0, 0));
  } catch (...) {
    conn.Fail();
    throw;
  }
}

std::optional<StoredInventory> PostgresStorage::Load(const std::string& userId) {
  Lease conn(*this);
  try {
    Result r;
    Run(*conn, r, "SELECT data, revision, updated_at FROM inventories WHERE user_id = $1 AND data IS NOT NULL",
        {&userId});
    if (PQntuples(r.res) == 0) return std::nullopt;
    return StoredInventory{PQgetvalue(r.res, 0, 0), Int(r, 0, 1), Int(r, 0, 2)};
  } catch (...) {
    conn.Fail();
    throw;
  }
}

StoredInventory PostgresStorage::Update(const std::string& userId, const Change& change) {
  Lease conn(*this);
  try {
    Run(*conn, "BEGIN");
    // The row must exist to be locked; a first write by two processes at once waits here for the other.
    Run(*conn, "INSERT INTO inventories (user_id, data, updated_at) VALUES ($1, NULL, 0) ON CONFLICT (user_id) DO NOTHING",
        {&userId});
    std::optional<StoredInventory> current;
    {
      Result r;
      Run(*conn, r, "SELECT data, revision, updated_at FROM inventories WHERE user_id = $1 FOR UPDATE", {&userId});
      if (PQntuples(r.res) == 1 && !PQgetisnull(r.res, 0, 0)) {
        current = StoredInventory{PQgetvalue(r.res, 0, 0), Int(r, 0, 1), Int(r, 0, 2)};
      }
    }
    StoredInventory next{change(current), 0, platform::UnixNow()};
    const std::string updatedAt = std::to_string(next.updatedAt);
    Result r;
    Run(*conn, r,
        "UPDATE inventories SET data = $2, updated_at = $3::bigint, revision = revision + 1 WHERE user_id = $1 "
        "RETURNING revision",
        {&userId, &next.json, &updatedAt});
    next.revision = Int(r, 0, 0);
    Run(*conn, "COMMIT");
    return next;
  } catch (...) {
    // Dropping the connection rolls the transaction back.
    conn.Fail();
    throw;
  }
}

void PostgresStorage::Append(TelemetryStream stream, const std::vector<TelemetryRow>& rows) {
  Lease conn(*this);
  const std::string sql = std::string("INSERT INTO ") + TelemetryTable(stream) +
                          " (player, received_us, position, client_time, kind, name, parameter, value) "
                          "VALUES ($1, $2::bigint, $3::integer, $4::bigint, $5, $6, $7, $8)";
  try {
    Run(*conn, "BEGIN");
    for (const TelemetryRow& row : rows) {
      const std::string received = std::to_string(row.receivedMicros);
      const std::string position = std::to_string(row.position);
      const std::string clientTime = std::to_string(row.clientTime);
      Run(*conn, sql.c_str(),
          {&row.player, &received, &position, &clientTime, &row.kind, &row.name, &row.parameter, &row.value});
    }
    Run(*conn, "COMMIT");
  } catch (...) {
    conn.Fail();
    throw;
  }
}

std::vector<TelemetryRow> PostgresStorage::ReadAll(TelemetryStream stream) {
  Lease conn(*this);
  const std::string sql = std::string("SELECT player, received_us, position, client_time, kind, name, parameter, value FROM ") +
                          TelemetryTable(stream) + " ORDER BY player, received_us, position";
  try {
    Result r;
    Run(*conn, r, sql.c_str());
    std::vector<TelemetryRow> rows;
    for (int i = 0; i < PQntuples(r.res); ++i) {
      rows.push_back({PQgetvalue(r.res, i, 0), Int(r, i, 1), static_cast<int>(Int(r, i, 2)), Int(r, i, 3),
                      PQgetvalue(r.res, i, 4), PQgetvalue(r.res, i, 5), PQgetvalue(r.res, i, 6), PQgetvalue(r.res, i, 7)});
    }
    return rows;
  } catch (...) {
    conn.Fail();
    throw;
  }
}

}  // namespace server
