// Load on the cloud-save server: concurrent loopback clients, each a signed-in player doing
// download + upload in a loop over one kept-alive connection, against each storage engine, and the
// same clients against a do-nothing nginx in the same run, as the yardstick of what the machine does.
//
//   bench_server_load [--seconds 10] [--clients 64] [--drip N] [--threads 64] [--db-pool 16]
//                     [--db-writers 2] [--db-readers 2] [--db-batch 256]
//                     [--cpus 0-3] [--url http://host:port] [--no-nginx] [--nginx-workers N]
//                     [--io-threads N]
// --threads, --db-pool, --db-writers, --db-readers and --db-batch are the server's settings (its
// defaults).
// nginx gets one worker process per core it may use ("worker_processes auto", faster here than more
// workers, such as one per server thread); it runs before the servers and again after them, and each
// ratio is to the mean of the two, so a machine that got busier or quieter meanwhile shows less.
// --io-threads N sets the server's I/O threads (default: its own).
// --drip N keeps N more connections open meanwhile, from 127.0.0.2 onwards, each sending one byte of
// an unfinished request every 200 ms and connecting again when the server closes it.
// --cpus LIST runs the server (and nginx) on those cores only and the clients on the others, so the
// clients do not take the server's cores; `taskset -c LIST bench_server_load` instead limits both.
// --url drives a running server instead (e.g. the pair behind the local proxy): its players are made
// through POST /account/create, as many as its budget per address lets, shared round-robin.
// PostgreSQL runs when TESSEL_TEST_DATABASE_URL names a database (scripts/with-postgres sets it).
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/AccessToken.h"
#include "server/CloudService.h"
#include "server/HttpServer.h"
#include "server/Storage.h"
#include "server/TokenAuthority.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Result {
  std::size_t requests = 0;
  std::size_t failures = 0;
  double seconds = 0;
  double p50 = 0, p99 = 0, max = 0;
  double PerSecond() const { return seconds > 0 ? static_cast<double>(requests) / seconds : 0; }
};

// Who a client is: the player it saves as and its Authorization header.
struct Identity {
  std::string player;
  std::string authorization;
};

struct Target {
  std::string host = "127.0.0.1";
  int port = 0;
};

int dripping = 0;
std::size_t workers = 64;
server::StorageOptions storageOptions{.connections = 16};
std::size_t nginxWorkers = 0;  // 0: one per core of the server's
std::size_t ioThreads = 0;     // 0: the server's default

// Cores: the server's and nginx's, and the clients' (empty sets: no pinning).
cpu_set_t serverCpus, clientCpus;
bool pinned = false;

bool ParseCpus(const std::string& list, cpu_set_t& out) {
  CPU_ZERO(&out);
  std::size_t at = 0;
  while (at < list.size()) {
    std::size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    const std::string part = list.substr(at, end - at);
    const auto dash = part.find('-');
    char* rest = nullptr;
    const long first = std::strtol(part.c_str(), &rest, 10);
    const long last = dash == std::string::npos ? first : std::strtol(part.c_str() + dash + 1, &rest, 10);
    if (part.empty() || first < 0 || last < first || last >= CPU_SETSIZE) return false;
    for (long c = first; c <= last; ++c) CPU_SET(static_cast<int>(c), &out);
    at = end + 1;
  }
  return CPU_COUNT(&out) > 0;
}

void PinTo(const cpu_set_t& cpus) {
  if (pinned) sched_setaffinity(0, sizeof cpus, &cpus);
}

// Slow clients: each holds a connection with a request that never ends.
class Drippers {
 public:
  Drippers(int port, int count) : _port(port), _fds(static_cast<std::size_t>(count), -1) {
    if (count > 0) _thread = std::thread([this] { Loop(); });
  }
  ~Drippers() {
    _stop = true;
    if (_thread.joinable()) _thread.join();
    for (int fd : _fds)
      if (fd >= 0) ::close(fd);
  }
  std::size_t Reconnects() const { return _reconnects; }

 private:
  int Connect(std::size_t i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(0x7f000002u + static_cast<std::uint32_t>(i / 50));
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<std::uint16_t>(_port));
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote);
    return fd;
  }
  void Loop() {
    PinTo(clientCpus);
    static const std::string kHeader = "GET /user_data/download?userId=x HTTP/1.1\r\nHost: x\r\nX-Slow: ";
    static const std::string kBody = "POST /user_data/upload HTTP/1.1\r\nHost: x\r\nContent-Length: 9000\r\n\r\n{";
    while (!_stop) {
      for (std::size_t i = 0; i < _fds.size(); ++i) {
        int& fd = _fds[i];
        char buffer[512];
        pollfd p{fd, POLLIN, 0};
        const bool gone = fd >= 0 && ::poll(&p, 1, 0) > 0 && ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) <= 0;
        if (fd >= 0 && (gone || (::send(fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN))) {
          ::close(fd);
          fd = -1;
          ++_reconnects;
        }
        if (fd < 0) {
          fd = Connect(i);
          const std::string& start = i % 2 ? kBody : kHeader;
          ::send(fd, start.data(), start.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }

  int _port;
  std::vector<int> _fds;
  std::atomic<bool> _stop = false;
  std::atomic<std::size_t> _reconnects = 0;
  std::thread _thread;
};

// The clients: each its own thread and kept-alive connection, download then upload, for `seconds`.
// `identify(c)` runs on client c's thread before the clock starts.
Result Drive(const Target& target, int clients, double seconds, const std::function<Identity(int)>& identify) {
  std::atomic<bool> go = false, stop = false;
  std::atomic<int> ready = 0;
  std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
  std::vector<std::size_t> failures(static_cast<std::size_t>(clients), 0);
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      PinTo(clientCpus);
      const Identity me = identify(c);
      httplib::Client client(target.host, target.port);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      client.set_read_timeout(30);
      const httplib::Headers headers = {{"Authorization", me.authorization}};
      nlohmann::json upload = {{"userId", me.player},
                               {"override", true},
                               {"data", {{"hint", 5}, {"completedLevelIds", nlohmann::json::array()}}}};
      const std::string download = "/user_data/download?userId=" + me.player;
      auto& mine = latencies[static_cast<std::size_t>(c)];
      mine.reserve(200000);
      ++ready;
      while (!go) std::this_thread::yield();
      for (int i = 0; !stop; ++i) {
        auto t0 = Clock::now();
        auto down = client.Get(download.c_str(), headers);
        auto t1 = Clock::now();
        if (!down || down->status != 200) ++failures[static_cast<std::size_t>(c)];
        upload["data"]["completedLevelIds"].push_back("level-" + std::to_string(i % 200));
        if (upload["data"]["completedLevelIds"].size() > 40) upload["data"]["completedLevelIds"].erase(0);
        auto up = client.Post("/user_data/upload", headers, upload.dump(), "application/json");
        auto t2 = Clock::now();
        if (!up || up->status != 200) ++failures[static_cast<std::size_t>(c)];
        mine.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        mine.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
      }
    });
  }
  while (ready < clients) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const auto start = Clock::now();
  go = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& t : threads) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

  std::vector<double> all;
  Result r;
  for (std::size_t c = 0; c < latencies.size(); ++c) {
    all.insert(all.end(), latencies[c].begin(), latencies[c].end());
    r.failures += failures[c];
  }
  std::sort(all.begin(), all.end());
  r.requests = all.size();
  r.seconds = elapsed;
  if (!all.empty()) {
    r.p50 = all[all.size() / 2];
    r.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
    r.max = all.back();
  }
  return r;
}

Result RunServer(server::IStorage& storage, int clients, double seconds) {
  // Each client's device is real, so the run pays for the device checks a deployment pays for.
  server::TokenAuthority tokens(server::KeyRing::FromKeys({server::SigningKey::Generate(0)}), &storage);
  server::CloudService service(storage, tokens);
  server::HttpOptions options;
  options.threads = workers;
  options.ioThreads = ioThreads;
  // Every client comes from 127.0.0.1.
  options.maxConnectionsPerAddress = static_cast<std::size_t>(clients) + 16;
  server::HttpServer http(service, options);
  Target target;
  target.port = http.Bind("127.0.0.1", 0);
  std::thread listener([&] { http.Listen(); });
  while (!http.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Drippers drippers(target.port, dripping);
  if (dripping) std::this_thread::sleep_for(std::chrono::milliseconds(500));

  const std::string run = std::to_string(Clock::now().time_since_epoch().count());
  const Result r = Drive(target, clients, seconds, [&](int c) {
    const std::string player = "bench-" + run + "-" + std::to_string(c);
    const std::string device = "td-" + run + "-" + std::to_string(c);
    storage.AddDevice({.deviceId = device, .playerId = player, .secretHash = "-", .createdAt = 0, .revokedAt = 0});
    return Identity{player, "Bearer " + tokens.Issue(player, device)};
  });
  http.Stop();
  listener.join();
  return r;
}

// A do-nothing nginx in its own folder, answering every request with a fixed body; stopped and its
// folder removed when this goes.
class Nginx {
 public:
  Nginx(const std::filesystem::path& dir, std::size_t workerCount) : _dir(dir) {
    std::filesystem::create_directories(_dir / "logs");
    _port = FreePort();
    std::ofstream conf(_dir / "nginx.conf");
    conf << "worker_processes " << workerCount << ";\n"
         << "daemon off;\npid " << (_dir / "nginx.pid").string() << ";\n"
         << "error_log " << (_dir / "logs/error.log").string() << " warn;\n"
         << "events { worker_connections 16384; }\n"
         << "http {\n  access_log off;\n  keepalive_requests 100000000;\n  keepalive_timeout 60s;\n";
    for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
      conf << "  " << temp << "_temp_path " << (_dir / temp).string() << ";\n";
    conf << "  server {\n    listen 127.0.0.1:" << _port << " backlog=1024;\n"
         << "    location / { return 200 \"fixed body\"; }\n  }\n}\n";
    conf.close();
    const std::string prefix = _dir.string() + "/", file = (_dir / "nginx.conf").string();
    const std::string errors = (_dir / "logs/error.log").string();
    _pid = ::fork();
    if (_pid == 0) {
      PinTo(serverCpus);
      ::execlp("nginx", "nginx", "-p", prefix.c_str(), "-c", file.c_str(), "-e", errors.c_str(),
               static_cast<char*>(nullptr));
      std::_Exit(127);
    }
    // Up once it answers.
    httplib::Client probe("127.0.0.1", _port);
    for (int i = 0; i < 200 && _pid > 0; ++i) {
      if (auto r = probe.Get("/"); r && r->status == 200) {
        _up = true;
        break;
      }
      if (::waitpid(_pid, nullptr, WNOHANG) == _pid) {
        _pid = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  ~Nginx() {
    if (_pid > 0) {
      ::kill(_pid, SIGTERM);
      ::waitpid(_pid, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(_dir, ignored);
  }
  Nginx(const Nginx&) = delete;
  Nginx& operator=(const Nginx&) = delete;

  bool Up() const { return _up; }
  int Port() const { return _port; }
  std::string Errors() const {
    std::ifstream in(_dir / "logs/error.log");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  static int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
  }

  std::filesystem::path _dir;
  int _port = 0;
  pid_t _pid = -1;
  bool _up = false;
};

// Players of a running server, made through its API; as many as it lets one address make.
std::vector<Identity> MakePlayers(const Target& target, int wanted) {
  std::vector<Identity> players;
  httplib::Client client(target.host, target.port);
  client.set_read_timeout(30);
  const std::string run = std::to_string(Clock::now().time_since_epoch().count());
  for (int i = 0; i < wanted; ++i) {
    const nlohmann::json body = {{"installId", "bench-" + run + "-" + std::to_string(i)}};
    auto r = client.Post("/account/create", body.dump(), "application/json");
    if (!r || r->status != 200) {
      std::printf("account %d not made: %s\n", i, r ? std::to_string(r->status).c_str() : "no answer");
      break;
    }
    const auto answer = nlohmann::json::parse(r->body, nullptr, false);
    if (!answer.is_object() || !answer.contains("data") || !answer["data"].is_object()) break;
    const auto& data = answer["data"];
    players.push_back({data.value("playerId", ""), "Bearer " + data.value("accessToken", "")});
  }
  return players;
}

void Report(const char* what, const Result& r) {
  std::printf("%-10s %8zu requests in %.1f s: %8.0f requests/s, p50 %.2f ms, p99 %.2f ms, max %.1f ms, %zu failed\n",
              what, r.requests, r.seconds, r.PerSecond(), r.p50, r.p99, r.max, r.failures);
  std::fflush(stdout);
}

// nginx's runs before and after the servers.
struct Yardstick {
  std::vector<Result> runs;
  double PerSecond() const {
    double sum = 0;
    for (const auto& r : runs) sum += r.PerSecond();
    return runs.empty() ? 0 : sum / static_cast<double>(runs.size());
  }
  double P99() const {
    double sum = 0;
    for (const auto& r : runs) sum += r.p99;
    return runs.empty() ? 0 : sum / static_cast<double>(runs.size());
  }
};

void Ratio(const char* what, const Result& r, const Yardstick& nginx) {
  if (nginx.PerSecond() <= 0) return;
  std::printf("%-10s %.2f of nginx's requests/s, p99 %.2f ms beside nginx's %.2f ms\n", what,
              r.PerSecond() / nginx.PerSecond(), r.p99, nginx.P99());
  std::fflush(stdout);
}

// The cores this process may use: nginx's own "worker_processes auto", the count it does best with.
std::size_t CoresHere() {
  cpu_set_t mine;
  if (sched_getaffinity(0, sizeof mine, &mine) != 0) return 1;
  return std::max<std::size_t>(static_cast<std::size_t>(CPU_COUNT(&mine)), 1);
}

bool ParseUrl(const std::string& url, Target& out) {
  constexpr std::string_view kScheme = "http://";
  if (!url.starts_with(kScheme)) return false;
  std::string rest = url.substr(kScheme.size());
  rest = rest.substr(0, rest.find('/'));
  const auto colon = rest.rfind(':');
  out.host = rest.substr(0, colon);
  out.port = colon == std::string::npos ? 80 : std::atoi(rest.c_str() + colon + 1);
  return !out.host.empty() && out.port > 0 && out.port < 65536;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  int clients = 64;
  bool withNginx = true;
  std::string url;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--no-nginx") {
      withNginx = false;
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "%s wants a value\n", arg.c_str());
      return 2;
    }
    const char* value = argv[++i];
    if (arg == "--seconds") {
      seconds = std::atof(value);
    } else if (arg == "--clients") {
      clients = std::max(1, std::atoi(value));
    } else if (arg == "--drip") {
      dripping = std::max(0, std::atoi(value));
    } else if (arg == "--threads") {
      workers = static_cast<std::size_t>(std::max(1, std::atoi(value)));
    } else if (arg == "--io-threads") {
      ioThreads = static_cast<std::size_t>(std::max(1, std::atoi(value)));
    } else if (arg == "--nginx-workers") {
      nginxWorkers = static_cast<std::size_t>(std::max(1, std::atoi(value)));
    } else if (arg == "--db-pool" || arg == "--db-writers" || arg == "--db-readers" || arg == "--db-batch") {
      const auto n = static_cast<std::size_t>(std::max(1, std::atoi(value)));
      if (arg == "--db-pool") storageOptions.connections = n;
      if (arg == "--db-writers") storageOptions.writers = n;
      if (arg == "--db-readers") storageOptions.readers = n;
      if (arg == "--db-batch") storageOptions.maxBatch = n;
    } else if (arg == "--url") {
      url = value;
    } else if (arg == "--cpus") {
      cpu_set_t all;
      if (!ParseCpus(value, serverCpus) || sched_getaffinity(0, sizeof all, &all) != 0) {
        std::fprintf(stderr, "--cpus wants a list of cores such as 0-3,8\n");
        return 2;
      }
      CPU_XOR(&clientCpus, &all, &serverCpus);
      CPU_AND(&serverCpus, &serverCpus, &all);
      if (CPU_COUNT(&serverCpus) == 0) {
        std::fprintf(stderr, "--cpus names no core this process may use\n");
        return 2;
      }
      // All cores to the server: the clients share them.
      if (CPU_COUNT(&clientCpus) == 0) clientCpus = all;
      pinned = true;
    } else {
      std::fprintf(stderr, "unknown option %s\n", arg.c_str());
      return 2;
    }
  }
  // Every thread started from here on (storage, server, nginx) keeps the server's cores; the clients
  // move to theirs.
  PinTo(serverCpus);
  std::printf("%d clients, download + upload each, %.0f s per run", clients, seconds);
  if (dripping) std::printf(", %d dripping connections meanwhile", dripping);
  if (pinned) std::printf(", server on %d cores, clients on %d", CPU_COUNT(&serverCpus), CPU_COUNT(&clientCpus));
  std::printf("\n");

  const auto dir = std::filesystem::temp_directory_path() / ("tessel-bench-" + std::to_string(::getpid()));
  if (nginxWorkers == 0) nginxWorkers = CoresHere();
  Yardstick nginx;
  auto measureNginx = [&] {
    if (!withNginx) return;
    Nginx yardstick(dir / "nginx", nginxWorkers);
    if (!yardstick.Up()) {
      std::printf("nginx did not start (Debian nginx-light): %s\n", yardstick.Errors().c_str());
      withNginx = false;
      return;
    }
    Target target;
    target.port = yardstick.Port();
    nginx.runs.push_back(Drive(target, clients, seconds, [](int) { return Identity{"nginx", "Bearer x"}; }));
    std::printf("nginx (%zu workers, fixed body)\n", nginxWorkers);
    Report("nginx", nginx.runs.back());
  };
  measureNginx();

  if (!url.empty()) {
    Target target;
    if (!ParseUrl(url, target)) {
      std::fprintf(stderr, "--url wants http://host:port\n");
      return 2;
    }
    const std::vector<Identity> players = MakePlayers(target, clients);
    if (players.empty()) {
      std::fprintf(stderr, "no account could be made at %s\n", url.c_str());
      return 1;
    }
    std::printf("%s: %zu players for %d clients\n", url.c_str(), players.size(), clients);
    const Result r =
        Drive(target, clients, seconds, [&](int c) { return players[static_cast<std::size_t>(c) % players.size()]; });
    Report("external", r);
    measureNginx();
    Ratio("external", r, nginx);
    return 0;
  }

  std::vector<std::pair<const char*, Result>> results;
  {
    auto sqlite = server::OpenStorage(dir / "sqlite", "", storageOptions);
    results.emplace_back("sqlite", RunServer(*sqlite, clients, seconds));
    Report("sqlite", results.back().second);
  }
  std::filesystem::remove_all(dir);
  if (const char* database = std::getenv("TESSEL_TEST_DATABASE_URL"); database && *database) {
    auto pg = server::OpenStorage(dir, database, storageOptions);
    results.emplace_back("postgresql", RunServer(*pg, clients, seconds));
    Report("postgresql", results.back().second);
  } else {
    std::printf("postgresql skipped: TESSEL_TEST_DATABASE_URL is not set (run under scripts/with-postgres)\n");
  }
  measureNginx();
  for (const auto& [what, r] : results) Ratio(what, r, nginx);
  std::filesystem::remove_all(dir);
  return 0;
}
