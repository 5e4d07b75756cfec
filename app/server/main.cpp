// tessel-server: the game's cloud save, remote config, analytics and crash reports.
//
//   tessel-server --listen 127.0.0.1:8080 --data /var/lib/tessel [--database postgresql://...]
//                 [--public-key FILE] [--threads N] [--remote-config FILE]
//   tessel-server report --data /var/lib/tessel [--database postgresql://...]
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
#include "records/IdentityToken.h"
#include "server/CloudService.h"
#include "server/HttpServer.h"
#include "server/Quota.h"
#include "server/RemoteConfigDocument.h"
#include "server/Report.h"
#include "server/Storage.h"
#include "server/TelemetryService.h"

namespace {

constexpr const char* kUsage = R"(Usage: tessel-server --listen ADDR:PORT --data DIR [--database URL] [--public-key FILE]
                     [--remote-config FILE]
       tessel-server report --data DIR [--database URL]

The game's services: cloud save (GET /user_data/download, POST /user_data/upload), remote config
(GET /remote_config), analytics (POST /analytics/events) and crash reports (POST /crash_reports).
"report" prints per day what the stored analytics say and exits.

  --listen ADDR:PORT   address to serve on, e.g. 127.0.0.1:8080 (port 0 picks a free one)
  --data DIR           the server's data folder (created if missing); holds the SQLite database
  --database URL       a postgresql:// connection string; replaces SQLite, for several servers
                       sharing one database
  --public-key FILE    the identity provider's Ed25519 public key, 64 hex digits
                       (default: DIR/identity-public.key)
  --threads N          worker threads (default 64)
  --db-pool N          database connections (default 16); requests beyond wait for one. Keep the
                       sum over all servers on one PostgreSQL below its max_connections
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
  --derive-public-key  read a signing seed (64 hex digits) on stdin, print its public key, exit
  --help               this text

Cloud-save requests need "Authorization: Bearer <identity token>" signed by the provider's key for
the player they name; others are answered 401. Analytics and crash reports come with such a token or
an anonymous install id. One log line per request goes to stderr.
)";

struct Options {
  std::string host;
  int port = -1;
  std::string data;
  std::string database;
  std::string publicKey;
  std::size_t threads = 64;
  std::size_t dbPool = 16;
  std::string remoteConfig;
  bool report = false;
  server::HttpOptions http;
  server::QuotaLimits quota;
};

// A whole positive number of at most six digits.
std::optional<int> Positive(const std::string& value) {
  if (value.empty() || value.size() > 6 || value.find_first_not_of("0123456789") != std::string::npos) return {};
  const int n = std::stoi(value);
  return n > 0 ? std::optional<int>(n) : std::nullopt;
}

int Usage(const std::string& error) {
  std::cerr << "tessel-server: " << error << "\n\n" << kUsage;
  return 2;
}

bool ParseListen(const std::string& value, Options& options) {
  const auto colon = value.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  options.host = value.substr(0, colon);
  const std::string port = value.substr(colon + 1);
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
  options.port = std::stoi(port);
  return options.port <= 65535;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  int first = 1;
  if (argc > 1 && std::string(argv[1]) == "report") {
    options.report = true;
    first = 2;
  }
  for (int i = first; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--derive-public-key") {
      std::string seed;
      std::getline(std::cin, seed);
      const auto keys = platform::IdentityKeys::FromSeedHex(seed);
      if (!keys) {
        std::cerr << "tessel-server: the seed must be 64 hex digits\n";
        return 1;
      }
      std::cout << platform::PublicKeyHex(keys->publicKey) << "\n";
      return 0;
    }
    if (arg == "--trust-forwarded-for") {
      options.http.trustForwardedFor = true;
      continue;
    }
    if (i + 1 >= argc) return Usage("missing value after " + arg);
    const std::string value = argv[++i];
    if (arg == "--listen") {
      if (!ParseListen(value, options)) return Usage("--listen wants ADDR:PORT, got '" + value + "'");
    } else if (arg == "--data") {
      options.data = value;
    } else if (arg == "--database") {
      options.database = value;
    } else if (arg == "--remote-config") {
      options.remoteConfig = value;
    } else if (arg == "--public-key") {
      options.publicKey = value;
    } else if (arg == "--threads") {
      if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos || value.size() > 4 ||
          std::stoi(value) < 1)
        return Usage("--threads wants a positive number");
      options.threads = static_cast<std::size_t>(std::stoi(value));
    } else if (arg == "--header-timeout" || arg == "--body-timeout" || arg == "--max-connections-per-address" ||
               arg == "--telemetry-per-minute" || arg == "--telemetry-rows-per-day" || arg == "--db-pool") {
      const auto n = Positive(value);
      if (!n) return Usage(arg + " wants a positive number");
      if (arg == "--header-timeout") options.http.headerTimeout = std::chrono::seconds(*n);
      if (arg == "--body-timeout") options.http.bodyTimeout = std::chrono::seconds(*n);
      if (arg == "--max-connections-per-address") options.http.maxConnectionsPerAddress = static_cast<std::size_t>(*n);
      if (arg == "--telemetry-per-minute") options.quota.perMinute = *n;
      if (arg == "--telemetry-rows-per-day") options.quota.rowsPerDay = *n;
      if (arg == "--db-pool") options.dbPool = static_cast<std::size_t>(*n);
    } else {
      return Usage("unknown option " + arg);
    }
  }
  if (options.report) {
    if (options.data.empty() && options.database.empty()) return Usage("report needs --data or --database");
    try {
      auto storage = server::OpenStorage(options.data, options.database, 1);
      std::cout << server::FormatReport(server::BuildReport(storage->ReadAll(server::TelemetryStream::Analytics)));
      return 0;
    } catch (const std::exception& e) {
      base::Log::Error("[Server] Storage: {0}", e.what());
      return 1;
    }
  }
  if (options.port < 0) return Usage("--listen is required");
  if (options.data.empty()) return Usage("--data is required");
  server::RemoteConfigDocument remoteConfig(options.remoteConfig);
  if (!remoteConfig.Reload()) return 1;
  if (options.publicKey.empty()) options.publicKey = options.data + "/identity-public.key";

  std::ifstream keyFile(options.publicKey);
  std::stringstream keyText;
  keyText << keyFile.rdbuf();
  const auto key = platform::PublicKeyFromHex(keyText.str());
  if (!keyFile || !key) {
    base::Log::Error("[Server] No usable public key in {0} (64 hex digits expected)", options.publicKey);
    return 1;
  }

  // Signals are taken by one thread that waits for them, so stopping is ordinary code, not a handler.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  std::unique_ptr<server::IStorage> storage;
  try {
    storage = server::OpenStorage(options.data, options.database, options.dbPool);
  } catch (const std::exception& e) {
    base::Log::Error("[Server] Storage: {0}", e.what());
    return 1;
  }
  server::CloudService service(*storage, *key);
  server::HttpOptions http = options.http;
  http.threads = options.threads;
  http.requestLog = [](const std::string& line) { base::Log::Info("{0}", line); };
  server::TelemetryService telemetry(*storage, *key);
  server::RequestQuota quota(options.quota);
  telemetry.SetQuota(&quota);
  server::HttpServer httpServer(service, http, &telemetry, &remoteConfig, &quota);
  const int port = httpServer.Bind(options.host, options.port);
  if (port < 0) {
    base::Log::Error("[Server] Cannot listen on {0}:{1}", options.host, options.port);
    return 1;
  }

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
  base::Log::Info("[Server] Listening on http://{0}:{1} ({2}, schema {3})", options.host, port, storage->EngineName(),
                  storage->SchemaVersion());
  const bool ok = httpServer.Listen();
  if (!ok && httpServer.IsRunning()) httpServer.Stop();
  // The stopper waits for a signal; one sent to ourselves lets it end when listening ended otherwise.
  pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  base::Log::Info("[Server] Stopped");
  return 0;
}
