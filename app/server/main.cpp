// tessel-server: the game's accounts, cloud save, remote config, analytics and crash reports.
//
//   tessel-server keygen --data /var/lib/tessel
//   tessel-server --listen 127.0.0.1:8080 --data /var/lib/tessel [--database postgresql://...]
//                 [--threads N] [--remote-config FILE]
//   tessel-server report --data /var/lib/tessel [--database postgresql://...]
//   tessel-server backup --data /var/lib/tessel [--database postgresql://...] --out FILE
//   tessel-server restore --data /var/lib/tessel [--database postgresql://...] --in FILE [--force]
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <pthread.h>

#include "base/Log.h"
#include "server/AccessToken.h"
#include "server/AccountService.h"
#include "server/Backup.h"
#include "server/CloudService.h"
#include "server/HttpServer.h"
#include "server/Quota.h"
#include "server/RemoteConfigDocument.h"
#include "server/Report.h"
#include "server/RequestLog.h"
#include "server/SqliteStorage.h"
#include "server/Storage.h"
#include "server/SigningKeys.h"
#include "server/TelemetryService.h"
#include "server/TokenAuthority.h"

namespace {

// Turns the command line into one Options value, then either does a single offline job (new key,
// backup, restore or report) or builds the services and serves HTTP until a signal arrives. The
// offline jobs return before signals are blocked or a socket is bound. When serving, the remote
// config and the keys are loaded first, signals are blocked next, and only then are storage,
// services and server made. These are locals of main that refer to one another, so their order of
// declaration matters. A usage error exits with 2 and a caught failure with 1.
constexpr const char* kUsage =
    R"(Usage: tessel-server --listen ADDR:PORT --data DIR [--database URL] [--remote-config FILE]
       tessel-server keygen --data DIR
       tessel-server report --data DIR [--database URL]
       tessel-server backup --data DIR [--database URL] --out FILE
       tessel-server restore --data DIR [--database URL] --in FILE [--force]

The game's services: accounts (POST /account/create, /account/token, /account/link_code,
/account/link, /account/sign_out, /account/delete), cloud save (GET /user_data/download,
POST /user_data/upload), remote config (GET /remote_config), analytics (POST /analytics/events) and
crash reports (POST /crash_reports).
"keygen" makes a new token signing key in DIR/keys (mode 0600) and exits: the newest key signs, the
older ones keep verifying what they signed before it; remove a key file an hour after its successor
came. "report" prints per day what the stored analytics say, then the crashes per build, and exits.
"backup" writes a copy of the database to FILE (mode 0600) while the server may keep running: SQLite
by its online backup, PostgreSQL by pg_dump from PATH. "restore" puts such a copy into a stopped
server's database; one that holds tables already is refused unless --force. A backup holds no
signing keys: keep DIR/keys with it, or the restored players must sign in anew.

  --listen ADDR:PORT   address to serve on, e.g. 127.0.0.1:8080 (port 0 picks a free one)
  --data DIR           the server's data folder (created if missing); holds the signing keys and
                       the SQLite database
  --database URL       a postgresql:// connection string; replaces SQLite, for several servers
                       sharing one database
  --threads N          worker threads (default 64)
  --db-pool N          database connections (default 16); requests beyond wait for one. Keep the
                       sum over all servers on one PostgreSQL below its max_connections
  --db-writers N       (PostgreSQL) threads that commit queued uploads in batches (default 2); each
                       holds one of the pool's connections while it commits
  --db-readers N       (PostgreSQL) threads that read queued downloads in batches (default 2)
  --db-batch N         (PostgreSQL) the most uploads or downloads one batch takes (default 256)
  --io-threads N       threads that read and write the sockets (default: two per core the server
                       may run on, 2 to 8)
  --header-timeout S   seconds a request's whole header may take from its first byte (default 10)
  --body-timeout S     seconds its whole body may take after the header (default 10)
  --max-connections-per-address N
                       open connections from one address (default 256); behind a proxy, raise it
  --telemetry-per-minute N
                       analytics and crash-report requests per minute from one player or install
                       (default 60; one address may send 4 times as many)
  --telemetry-rows-per-day N
                       rows one player or install may store per UTC day (default 20000)
  --trust-forwarded-for
                       take the client's address from X-Forwarded-For (only behind our own proxy)
  --remote-config FILE the remote-config document served (JSON object: key -> value); checked with
                       the game's readers at start (a bad one stops the start) and whenever the file
                       changes or on SIGHUP (a bad one is refused, the last good one stays served)
  --out FILE           (backup) where the backup goes
  --in FILE            (restore) the backup to put back
  --force              (restore) replace a database that holds tables already
  --help               this text

Cloud-save requests need "Authorization: Bearer <access token>" issued by this server (by
/account/token) for the player they name; others are answered 401. Analytics and crash reports come
with such a token or an anonymous install id. One log line per request goes to stderr, in batches
(at most 20 ms late); errors at once.
)";

// The defaults also mean "not given": main tests the port and the empty strings after parsing.
// Only the first argument can set report, keygen or command, so at most one of the three is set.
struct Options {
  std::string host;
  // -1 stands for a missing --listen, because 0 is a valid request for a free port.
  int port = -1;
  std::string data;
  std::string database;
  std::size_t threads = 64;
  server::StorageOptions storage{.connections = 16};
  std::string remoteConfig;
  bool report = false;
  bool keygen = false;
  std::string command;  // "backup" or "restore"
  std::string file;     // --out / --in
  bool force = false;
  server::HttpOptions http;
  server::QuotaLimits quota;
};

// A whole positive number of at most six digits.
std::optional<int> Positive(const std::string& value) {
  // The length is checked before std::stoi, so the largest value is 999999 and the conversion
  // cannot overflow. A sign fails the digit test; "007" gives 7, while "000" passes this line and
  // is turned down by the test for n > 0.
  if (value.empty() || value.size() > 6 || value.find_first_not_of("0123456789") != std::string::npos) return {};
  const int n = std::stoi(value);
  return n > 0 ? std::optional<int>(n) : std::nullopt;
}

// Returns the exit code 2, so that main can report the error and leave in one return statement.
int Usage(const std::string& error) {
  std::cerr << "tessel-server: " << error << "\n\n" << kUsage;
  return 2;
}

// The host is stored before the port is checked, so options may be half filled when this returns
// false; main gives up then.
bool ParseListen(const std::string& value, Options& options) {
  // Splitting at the last colon keeps those inside the address: "::1:8080" gives the host "::1"
  // and the port 8080. A value that starts with its only colon has no host and is refused.
  const auto colon = value.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  options.host = value.substr(0, colon);
  const std::string port = value.substr(colon + 1);
  // Five digits always fit an int, so std::stoi cannot throw: "99999" is converted and then fails
  // the 65535 limit below.
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
  options.port = std::stoi(port);
  return options.port <= 65535;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  int first = 1;
  // A command word counts only as the first argument; further on it is read as an option name or
  // as some option's value.
  if (argc > 1 && std::string(argv[1]) == "report") {
    options.report = true;
    first = 2;
  } else if (argc > 1 && std::string(argv[1]) == "keygen") {
    options.keygen = true;
    first = 2;
  } else if (argc > 1 && (std::string(argv[1]) == "backup" || std::string(argv[1]) == "restore")) {
    options.command = argv[1];
    first = 2;
  }
  // Flags without a value are handled first and continue; past the check of i + 1, each option
  // uses up two arguments.
  for (int i = first; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--trust-forwarded-for") {
      options.http.trustForwardedFor = true;
      continue;
    }
    // Without the restore command, --force is not matched here and ends in a usage error further
    // down.
    if (arg == "--force" && options.command == "restore") {
      options.force = true;
      continue;
    }
    // This comes before the name is looked up, so an unknown option in last place is reported as
    // missing its value.
    if (i + 1 >= argc) return Usage("missing value after " + arg);
    const std::string value = argv[++i];
    if (arg == "--listen") {
      if (!ParseListen(value, options)) return Usage("--listen wants ADDR:PORT, got '" + value + "'");
    } else if (arg == "--data") {
      options.data = value;
    } else if (arg == "--database") {
      options.database = value;
    } else if ((arg == "--out" && options.command == "backup") || (arg == "--in" && options.command == "restore")) {
      // Both options share one field, since each is accepted only with its own command; with
      // another command they end up as unknown options.
      options.file = value;
    } else if (arg == "--remote-config") {
      options.remoteConfig = value;
    } else if (arg == "--threads") {
      // At most four digits are let through to std::stoi, which gives a range of 1 to 9999.
      if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos || value.size() > 4 ||
          std::stoi(value) < 1)
        return Usage("--threads wants a positive number");
      options.threads = static_cast<std::size_t>(std::stoi(value));
    } else if (arg == "--header-timeout" || arg == "--body-timeout" || arg == "--max-connections-per-address" ||
               arg == "--telemetry-per-minute" || arg == "--telemetry-rows-per-day" || arg == "--db-pool" ||
               arg == "--db-writers" || arg == "--db-readers" || arg == "--db-batch" || arg == "--io-threads") {
      // The value is parsed once for the whole group, then the line that matches the name stores
      // it. Anything from 1 to 999999 passes here; the tighter limits are applied after the loop.
      const auto n = Positive(value);
      if (!n) return Usage(arg + " wants a positive number");
      if (arg == "--header-timeout") options.http.headerTimeout = std::chrono::seconds(*n);
      if (arg == "--body-timeout") options.http.bodyTimeout = std::chrono::seconds(*n);
      if (arg == "--max-connections-per-address") options.http.maxConnectionsPerAddress = static_cast<std::size_t>(*n);
      if (arg == "--telemetry-per-minute") options.quota.perMinute = *n;
      if (arg == "--telemetry-rows-per-day") options.quota.rowsPerDay = *n;
      if (arg == "--db-pool") options.storage.connections = static_cast<std::size_t>(*n);
      if (arg == "--db-writers") options.storage.writers = static_cast<std::size_t>(*n);
      if (arg == "--db-readers") options.storage.readers = static_cast<std::size_t>(*n);
      if (arg == "--db-batch") options.storage.maxBatch = static_cast<std::size_t>(*n);
      if (arg == "--io-threads") options.http.ioThreads = static_cast<std::size_t>(*n);
    } else {
      return Usage("unknown option " + arg);
    }
  }
  // Threads and batches past these only cost memory and locks.
  if (options.storage.writers > 64 || options.storage.readers > 64 || options.http.ioThreads > 64) {
    return Usage("--db-writers, --db-readers and --io-threads take at most 64");
  }
  // The limits are tested on the final values, as a repeated option overwrites the earlier one.
  // They hold for the offline commands too.
  if (options.storage.maxBatch > 10000) return Usage("--db-batch takes at most 10000");
  if (options.keygen) {
    if (options.data.empty()) return Usage("keygen needs --data");
    try {
      const std::string id = server::KeyRing::CreateKey(options.data, server::UnixNow());
      // The id only: the key itself never goes to a terminal or a log.
      std::cout << "New signing key " << id << " in " << options.data << "/" << server::KeyRing::kFolder << "\n";
      return 0;
    } catch (const std::exception& e) {
      base::Log::Error("[Server] {0}", e.what());
      return 1;
    }
  }
  if (!options.command.empty()) {
    const bool backup = options.command == "backup";
    if (options.file.empty()) return Usage(options.command + (backup ? " needs --out" : " needs --in"));
    // One of the two is enough, because a database URL replaces the SQLite file in the data
    // folder.
    if (options.data.empty() && options.database.empty()) return Usage(options.command + " needs --data or --database");
    try {
      if (backup) {
        server::Backup(options.data, options.database, options.file);
      } else {
        server::Restore(options.data, options.database, options.file, options.force);
      }
      // With both given, the URL is the one named. It is printed through RedactUrl because a
      // connection string can carry a password.
      std::cout << (backup ? "Backed up " : "Restored ")
                << (options.database.empty() ? options.data + "/" + server::SqliteStorage::kFileName
                                             : server::RedactUrl(options.database))
                << (backup ? " to " : " from ") << options.file << "\n";
      return 0;
    } catch (const std::exception& e) {
      base::Log::Error("[Server] {0}: {1}", options.command, e.what());
      return 1;
    }
  }
  if (options.report) {
    if (options.data.empty() && options.database.empty()) return Usage("report needs --data or --database");
    try {
      // options.storage is not passed on, so the --db options that set it have no effect on a
      // report.
      auto storage = server::OpenStorage(options.data, options.database, 1);
      // Analytics rows are combined with the joined installs before the report is built; crash
      // reports are used as they were read.
      std::cout << server::FormatReport(server::BuildReport(
          server::JoinInstalls(storage->ReadAll(server::TelemetryStream::Analytics), storage->JoinedInstalls())));
      std::cout << server::FormatCrashReport(
          server::BuildCrashReport(storage->ReadAll(server::TelemetryStream::CrashReports)));
      return 0;
    } catch (const std::exception& e) {
      base::Log::Error("[Server] Storage: {0}", e.what());
      return 1;
    }
  }
  // Checked only here because the offline commands need no address.
  if (options.port < 0) return Usage("--listen is required");
  // Needed even with --database, since the signing keys are loaded from this folder.
  if (options.data.empty()) return Usage("--data is required");
  server::RemoteConfigDocument remoteConfig(options.remoteConfig);
  // A document that fails to load stops the start. The stopper thread calls the same method on
  // SIGHUP but ignores the result, so a bad edit does not end a running server.
  if (!remoteConfig.Reload()) return 1;
  // Optional, so that the ring can be filled inside the try block and still be used after it.
  std::optional<server::KeyRing> keys;
  try {
    keys = server::KeyRing::Load(options.data);
  } catch (const std::exception& e) {
    base::Log::Error("[Server] {0}", e.what());
    return 1;
  }

  // Signals are taken by one thread that waits for them, so stopping is ordinary code, not a handler.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGHUP);
  // A new thread inherits the signal mask of the one that creates it, so this must come before
  // anything that may start threads. In a thread that left SIGTERM unblocked, the signal would
  // take its default action and end the process without httpServer.Stop. sigwait also expects its
  // signals to be blocked.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  // Writing to a connection the client has closed raises SIGPIPE, which by default ends the
  // process; when ignored, the write fails with an error instead.
  std::signal(SIGPIPE, SIG_IGN);

  // Declared ahead of the services that are given it, so it is destroyed after them.
  std::unique_ptr<server::IStorage> storage;
  try {
    storage = server::OpenStorage(options.data, options.database, options.storage);
  } catch (const std::exception& e) {
    base::Log::Error("[Server] Storage: {0}", e.what());
    return 1;
  }
  // The count and the newest id are copied out now, because the ring is moved into TokenAuthority
  // just below and the log line after the bind still needs both.
  const std::size_t keyCount = keys->Size();
  const std::string signingKey = keys->Newest().id;
  server::TokenAuthority tokens(std::move(*keys), storage.get());
  server::CloudService service(*storage, tokens);
  server::HttpOptions http = options.http;
  http.threads = options.threads;
  // Written in batches, as base::Log would write each line to stderr.
  server::RequestLog requestLog([](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stderr); },
                                "Info: ");
  // The callback holds requestLog by reference, so requestLog has to outlive httpServer; being
  // declared earlier, it does.
  http.requestLog = [&requestLog](const std::string& line) { requestLog.Add(line); };
  server::TelemetryService telemetry(*storage, tokens);
  server::RequestQuota quota(options.quota);
  // Telemetry and the HTTP server get the same quota object, so both work against one set of
  // limits.
  telemetry.SetQuota(&quota);
  server::AccountService accounts(*storage, tokens);
  server::HttpServer httpServer(service, http, &telemetry, &remoteConfig, &accounts, &quota);
  const int port = httpServer.Bind(options.host, options.port);
  if (port < 0) {
    base::Log::Error("[Server] Cannot listen on {0}:{1}", options.host, options.port);
    return 1;
  }

  // Takes the blocked signals one at a time. SIGHUP reloads the remote config and waits again;
  // SIGINT or SIGTERM leaves the loop and stops the server, which lets Listen return on the main
  // thread. It uses main's locals by reference, so it must be joined before they go away.
  std::thread stopper([&] {
    int signal = 0;
    for (;;) {
      sigwait(&stopSignals, &signal);
      if (signal != SIGHUP) break;
      remoteConfig.Reload();
    }
    base::Log::Info("[Server] Stopping (signal {0})", signal);
    httpServer.Stop();
  });
  base::Log::Info("[Server] Signing with key {0} ({1} keys)", signingKey, keyCount);
  base::Log::Info("[Server] Listening on http://{0}:{1} ({2}, schema {3})", options.host, port, storage->EngineName(),
                  storage->SchemaVersion());
  const bool ok = httpServer.Listen();
  // Writes out the request lines still held for the next batch, now that listening has ended.
  requestLog.Flush();
  if (!ok && httpServer.IsRunning()) httpServer.Stop();
  // The stopper waits for a signal; one sent to ourselves lets it end when listening ended otherwise.
  // NOLINTNEXTLINE(bugprone-bad-signal-to-kill-thread): the stopper takes SIGTERM in sigwait, it is not killed
  pthread_kill(stopper.native_handle(), SIGTERM);
  // The handle stays valid until this join, so the signal above can be sent even if the stopper
  // has already left its loop. If it was still waiting, it takes that SIGTERM, calls Stop and
  // ends.
  stopper.join();
  base::Log::Info("[Server] Stopped");
  return 0;
}
