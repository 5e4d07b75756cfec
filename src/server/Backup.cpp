/*
 * Copies the server's database into one backup file and back again. Without a database URL it
 * works on the SQLite file in the data directory through SQLite's backup API; with a PostgreSQL
 * URL it runs pg_dump and pg_restore. A backup is written to a private ".partial" file beside its
 * target and takes the final name by a rename once complete. A restore first checks the file's
 * leading bytes, then refuses a target that already holds tables unless forced. Problems found on
 * the way are thrown as BackupError, with URLs passed through RedactUrl.
 */
#include "server/Backup.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

#include "server/SqliteStorage.h"

// POSIX leaves this declaration to the program; RunTool copies the variables from it.
extern char** environ;

namespace server {
namespace {

namespace fs = std::filesystem;

bool IsPostgresUrl(const std::string& url) {
  return url.starts_with("postgresql://") || url.starts_with("postgres://");
}

// The first bytes of a file, to tell a backup's kind before any tool reads it.
std::string Head(const fs::path& file, std::size_t size) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw BackupError("cannot read " + file.string());
  std::string head(size, '\0');
  in.read(head.data(), static_cast<std::streamsize>(size));
  // A short file gives a short string, which then fails the comparison with the expected
  // signature.
  head.resize(static_cast<std::size_t>(in.gcount()));
  return head;
}

// An empty file only its owner may read, made before anything writes a backup into it.
void CreatePrivate(const fs::path& file) {
  // The mode given to open counts only when the file is created. A partial file left from an
  // earlier run would keep its old mode, hence the fchmod.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw BackupError("cannot create " + file.string() + ": " + std::strerror(errno));
  ::fchmod(fd, 0600);
  ::close(fd);
}

// Best effort: a path that cannot be opened is skipped without an error. The flags let it open
// directories as well as files.
void SyncPath(const fs::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Makes the finished temporary file the backup, durably: its data, then the name.
void Publish(const fs::path& partial, const fs::path& out) {
  // Without this, a crash soon after the rename could leave the final name on data that never
  // reached the disk.
  SyncPath(partial, O_RDONLY);
  std::error_code error;
  // Both names share a directory, so the rename replaces an earlier backup in one step.
  fs::rename(partial, out, error);
  if (error) throw BackupError("cannot rename the backup to " + out.string() + ": " + error.message());
  // The new name is an entry of the directory, which needs its own sync. A bare file name has no
  // parent path, so "." stands in.
  SyncPath(out.has_parent_path() ? out.parent_path() : fs::path("."), O_RDONLY | O_DIRECTORY);
}

// --- SQLite ---

struct SqliteHandle {
  // Owned by this handle, hence no copying, which would close it twice. Closing null does nothing,
  // so a handle that was never opened is fine.
  sqlite3* db = nullptr;
  SqliteHandle() = default;
  SqliteHandle(const SqliteHandle&) = delete;
  SqliteHandle& operator=(const SqliteHandle&) = delete;
  ~SqliteHandle() { sqlite3_close_v2(db); }
};

void OpenSqlite(SqliteHandle& handle, const fs::path& file, int flags) {
  // SQLite usually hands out a connection even when opening fails: it carries the error message
  // and still has to be closed, which the caller's SqliteHandle does during the throw.
  if (sqlite3_open_v2(file.c_str(), &handle.db, flags, nullptr) != SQLITE_OK) {
    throw BackupError("cannot open " + file.string() + ": " + (handle.db ? sqlite3_errmsg(handle.db) : "no memory"));
  }
  // The server's writer holds the lock for a batch at a time; wait for it rather than fail.
  sqlite3_busy_timeout(handle.db, 10000);
}

// Gives the first column of the first row. An error, no row and NULL all come back as an empty
// string, so callers compare with the text they expect.
std::string SqliteText(sqlite3* db, const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  std::string text;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* value = sqlite3_column_text(stmt, 0);
    if (value) text = reinterpret_cast<const char*>(value);
  }
  sqlite3_finalize(stmt);
  return text;
}

int SqliteTables(sqlite3* db) {
  const std::string n = SqliteText(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'");
  // A count always has a row, so empty text means that the query failed.
  if (n.empty()) throw BackupError(std::string("cannot read the database: ") + sqlite3_errmsg(db));
  return std::stoi(n);
}

// Copies every page of `from` into `to` in one step, so the copy is one snapshot of `from`.
void CopySqlite(sqlite3* to, sqlite3* from) {
  sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
  if (!backup) throw BackupError(std::string("cannot start the copy: ") + sqlite3_errmsg(to));
  int rc = SQLITE_OK;
  // Sleeps at most 600 times 50 ms, 30 seconds in all, on top of what the busy timeout waits
  // inside a step. The -1 asks for all pages at once.
  for (int busy = 0; busy < 600; ++busy) {
    rc = sqlite3_backup_step(backup, -1);
    if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
    sqlite3_sleep(50);
  }
  // Finishing a copy that did not reach SQLITE_DONE rolls the target back, so a failed restore
  // does not leave a mix of old and new pages.
  sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE) throw BackupError(std::string("the copy failed: ") + sqlite3_errstr(rc));
}

void BackupSqlite(const fs::path& dataDir, const fs::path& out) {
  const fs::path source = dataDir / SqliteStorage::kFileName;
  if (!fs::exists(source)) throw BackupError("no database at " + source.string());
  SqliteHandle from;
  OpenSqlite(from, source, SQLITE_OPEN_READWRITE);
  fs::path partial = out;
  partial += ".partial";
  CreatePrivate(partial);
  try {
    {
      // The inner block closes the copy before Publish syncs and renames it.
      SqliteHandle to;
      OpenSqlite(to, partial, SQLITE_OPEN_READWRITE);
      CopySqlite(to.db, from.db);
      // A standalone file: the copy keeps no journal beside it.
      sqlite3_exec(to.db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
      // quick_check answers "ok" as its single row when it finds no damage.
      if (SqliteText(to.db, "PRAGMA quick_check") != "ok") throw BackupError("the copy does not check out");
    }
    Publish(partial, out);
  } catch (...) {
    // The error_code overload does not throw, so the original exception is the one that goes on.
    // An earlier backup under the final name is still there, as only the rename replaces it.
    std::error_code ignored;
    fs::remove(partial, ignored);
    throw;
  }
}

void RestoreSqlite(const fs::path& dataDir, const fs::path& in, bool force) {
  // The length is given because the signature ends in a zero byte, where a plain C string would
  // stop at 15 characters.
  if (Head(in, 16) != std::string("SQLite format 3\0", 16)) {
    throw BackupError(in.string() + " is not a SQLite backup (a PostgreSQL one needs --database)");
  }
  SqliteHandle from;
  OpenSqlite(from, in, SQLITE_OPEN_READONLY);
  // The backup has to prove itself before the target is created or changed.
  if (SqliteText(from.db, "SELECT count(*) FROM sqlite_master WHERE name = 'schema_version'") != "1" ||
      SqliteText(from.db, "PRAGMA quick_check") != "ok") {
    throw BackupError(in.string() + " is not a readable tessel-server backup");
  }
  std::error_code error;
  fs::create_directories(dataDir, error);
  if (error) throw BackupError("cannot create " + dataDir.string() + ": " + error.message());
  const fs::path target = dataDir / SqliteStorage::kFileName;
  // OpenSqlite is called without the create flag, so the file must exist by then. An empty file
  // counts as a database with no tables and passes the check below.
  if (!fs::exists(target)) CreatePrivate(target);
  SqliteHandle to;
  OpenSqlite(to, target, SQLITE_OPEN_READWRITE);
  if (!force && SqliteTables(to.db) > 0) {
    throw BackupError(target.string() + " holds a database already; --force replaces it");
  }
  // Replaces the whole target: tables missing from the backup are gone afterwards, unlike in a
  // forced PostgreSQL restore.
  CopySqlite(to.db, from.db);
}

// --- PostgreSQL ---

struct ConnectionParts {
  std::string conninfo;  // keyword='value' pairs, everything but the password
  std::string password;
};

// Splits the URL so that the tools get the password only through their environment: a command line
// is visible to every user of the machine.
ConnectionParts SplitUrl(const std::string& url) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(url.c_str(), &error);
  if (!options) {
    // Copied before PQfreemem releases libpq's message.
    const std::string why = error ? error : "out of memory";
    PQfreemem(error);
    throw BackupError("unreadable database URL " + RedactUrl(url) + ": " + why);
  }
  ConnectionParts parts;
  for (PQconninfoOption* o = options; o->keyword; ++o) {
    // Options without a value are left out, so the tools apply their own defaults.
    if (!o->val || !*o->val) continue;
    if (std::string_view(o->keyword) == "password") {
      parts.password = o->val;
      continue;
    }
    std::string quoted;
    for (const char* c = o->val; *c; ++c) {
      // Inside quotes a backslash or quote needs a backslash before it: the database name a'b
      // becomes dbname='a\'b'.
      if (*c == '\\' || *c == '\'') quoted += '\\';
      quoted += *c;
    }
    parts.conninfo += std::string(parts.conninfo.empty() ? "" : " ") + o->keyword + "='" + quoted + "'";
  }
  PQconninfoFree(options);
  return parts;
}

// Runs a PostgreSQL tool found on PATH, with no shell in between; its exit status.
int RunTool(const std::vector<std::string>& args, const std::string& password) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    // An inherited password is dropped, so the tool sees the one from the URL or none in this
    // variable.
    if (!std::string_view(*e).starts_with("PGPASSWORD=")) env.emplace_back(*e);
  }
  if (!password.empty()) env.push_back("PGPASSWORD=" + password);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // Holds pointers into the strings of env, which must not grow from here on: a reallocation would
  // leave them dangling.
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data());
  // posix_spawnp returns the error number itself rather than setting errno.
  if (rc == ENOENT) throw BackupError(args[0] + " is not on PATH (Debian's postgresql-client has it)");
  if (rc != 0) throw BackupError("cannot run " + args[0] + ": " + std::strerror(rc));
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    // A signal may interrupt the wait; the tool is still running then, so wait again.
    if (errno != EINTR) throw BackupError("lost " + args[0] + ": " + std::strerror(errno));
  }
  // A tool killed by a signal reports 128 plus its number, as shells do: SIGKILL (9) gives 137,
  // never mistaken for success.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int PostgresTables(const std::string& url) {
  // A failed connection is an object too and must be finished, which the unique_ptr does on the
  // throw as well.
  std::unique_ptr<PGconn, decltype(&PQfinish)> conn(PQconnectdb(url.c_str()), &PQfinish);
  if (PQstatus(conn.get()) != CONNECTION_OK) {
    throw BackupError("cannot connect to " + RedactUrl(url) + ": " + PQerrorMessage(conn.get()));
  }
  std::unique_ptr<PGresult, decltype(&PQclear)> result(
      PQexec(conn.get(),
             "SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname NOT IN ('pg_catalog', 'information_schema')"),
      &PQclear);
  if (PQresultStatus(result.get()) != PGRES_TUPLES_OK) {
    throw BackupError(std::string("cannot list the tables: ") + PQerrorMessage(conn.get()));
  }
  return std::stoi(PQgetvalue(result.get(), 0, 0));
}

void BackupPostgres(const std::string& url, const fs::path& out) {
  const ConnectionParts parts = SplitUrl(url);
  fs::path partial = out;
  partial += ".partial";
  CreatePrivate(partial);
  try {
    // The custom format begins with "PGDMP", the mark RestorePostgres looks for.
    const int status = RunTool({"pg_dump", "--format=custom", "--no-owner", "--no-privileges",
                                "--file=" + partial.string(), "--dbname=" + parts.conninfo},
                               parts.password);
    if (status != 0)
      throw BackupError("pg_dump of " + RedactUrl(url) + " failed (status " + std::to_string(status) + ")");
    Publish(partial, out);
  } catch (...) {
    std::error_code ignored;
    fs::remove(partial, ignored);
    throw;
  }
}

void RestorePostgres(const std::string& url, const fs::path& in, bool force) {
  if (Head(in, 5) != "PGDMP") throw BackupError(in.string() + " is not a PostgreSQL backup");
  if (!force && PostgresTables(url) > 0) {
    throw BackupError(RedactUrl(url) + " holds tables already; --force replaces what the backup holds");
  }
  const ConnectionParts parts = SplitUrl(url);
  // One transaction that stops at the first error: a failed restore rolls back, which is what the
  // message below relies on.
  std::vector<std::string> args = {"pg_restore", "--no-owner", "--no-privileges", "--exit-on-error",
                                   "--single-transaction"};
  if (force) {
    // Drops the objects the backup holds before recreating them; other objects stay. Without
    // --if-exists, dropping one that is absent would be an error and end the restore.
    args.emplace_back("--clean");
    args.emplace_back("--if-exists");
  }
  args.push_back("--dbname=" + parts.conninfo);
  args.push_back(in.string());
  const int status = RunTool(args, parts.password);
  if (status != 0) {
    throw BackupError("pg_restore into " + RedactUrl(url) + " failed (status " + std::to_string(status) +
                      "); nothing was changed");
  }
}

}  // namespace

std::string RedactUrl(const std::string& url) {
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) return url.find("password") == std::string::npos ? url : "(connection string)";
  const auto start = scheme + 3;
  // The last '@' before the query ends the user part, even when the password holds an unescaped '/'.
  const auto end = std::min(url.find('?', start), url.size());
  const auto at = end > start ? url.rfind('@', end - 1) : std::string::npos;
  std::string redacted = url;
  if (at != std::string::npos && at >= start) {
    const auto colon = url.find(':', start);
    if (colon != std::string::npos && colon < at) redacted = url.substr(0, colon + 1) + "***" + url.substr(at);
  }
  // A password may also come as a query parameter.
  const auto query = redacted.find('?');
  const auto password = query == std::string::npos ? query : redacted.find("password=", query);
  if (password != std::string::npos) {
    // Cuts up to the next parameter: "?password=abc&sslmode=require" becomes
    // "?password=***&sslmode=require".
    const auto stop = redacted.find('&', password);
    redacted = redacted.substr(0, password) + "password=***" + (stop == std::string::npos ? "" : redacted.substr(stop));
  }
  return redacted;
}

// An empty URL selects SQLite. With a PostgreSQL URL the data directory is not used.
void Backup(const fs::path& dataDir, const std::string& databaseUrl, const fs::path& out) {
  if (databaseUrl.empty()) return BackupSqlite(dataDir, out);
  if (!IsPostgresUrl(databaseUrl)) throw BackupError("unknown database URL scheme (expected postgresql://)");
  BackupPostgres(databaseUrl, out);
}

void Restore(const fs::path& dataDir, const std::string& databaseUrl, const fs::path& in, bool force) {
  // Tested before the kinds part ways, so a missing file or a directory is refused before any
  // database is opened.
  if (!fs::is_regular_file(in)) throw BackupError("no backup at " + in.string());
  if (databaseUrl.empty()) return RestoreSqlite(dataDir, in, force);
  if (!IsPostgresUrl(databaseUrl)) throw BackupError("unknown database URL scheme (expected postgresql://)");
  RestorePostgres(databaseUrl, in, force);
}

}  // namespace server
