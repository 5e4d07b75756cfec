// Load on the cloud-save server: concurrent loopback clients, each a signed-in player doing
// download + upload in a loop over one kept-alive connection, against each storage engine.
//
//   bench_server_load [--seconds 10] [--clients 64] [--drip N] [--threads 64] [--db-pool 16]
// --threads and --db-pool are the server's worker threads and database connections (its defaults).
// --drip N keeps N more connections open meanwhile, from 127.0.0.2 onwards, each sending one byte of
// an unfinished request every 200 ms and connecting again when the server closes it.
// PostgreSQL runs when TESSEL_TEST_DATABASE_URL names a database (scripts/with-postgres sets it).
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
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
};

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

int dripping = 0;
std::size_t workers = 64;
std::size_t pool = 16;

Result Run(server::IStorage& storage, int clients, double seconds) {
  // Each client's device is real, so the run pays for the device checks a deployment pays for.
  server::TokenAuthority tokens(server::KeyRing::FromKeys({server::SigningKey::Generate(0)}), &storage);
  server::CloudService service(storage, tokens);
  server::HttpOptions options;
  options.threads = workers;
  // Every client comes from 127.0.0.1.
  options.maxConnectionsPerAddress = static_cast<std::size_t>(clients) + 16;
  server::HttpServer http(service, options);
  const int port = http.Bind("127.0.0.1", 0);
  std::thread listener([&] { http.Listen(); });
  while (!http.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Drippers drippers(port, dripping);
  if (dripping) std::this_thread::sleep_for(std::chrono::milliseconds(500));

  const std::string run = std::to_string(Clock::now().time_since_epoch().count());
  std::atomic<bool> go = false, stop = false;
  std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
  std::vector<std::size_t> failures(static_cast<std::size_t>(clients), 0);
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      const std::string player = "bench-" + run + "-" + std::to_string(c);
      const std::string device = "td-" + run + "-" + std::to_string(c);
      storage.AddDevice({.deviceId = device, .playerId = player, .secretHash = "-", .createdAt = 0, .revokedAt = 0});
      const std::string auth = "Bearer " + tokens.Issue(player, device);
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(true);
      client.set_tcp_nodelay(true);
      const httplib::Headers headers = {{"Authorization", auth}};
      nlohmann::json upload = {{"userId", player},
                               {"override", true},
                               {"data", {{"hint", 5}, {"completedLevelIds", nlohmann::json::array()}}}};
      auto& mine = latencies[static_cast<std::size_t>(c)];
      mine.reserve(200000);
      while (!go) std::this_thread::yield();
      for (int i = 0; !stop; ++i) {
        auto t0 = Clock::now();
        auto down = client.Get(("/user_data/download?userId=" + player).c_str(), headers);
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
  const auto start = Clock::now();
  go = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& t : threads) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  http.Stop();
  listener.join();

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

void Report(const char* engine, const Result& r) {
  std::printf("%-10s %8zu requests in %.1f s: %8.0f requests/s, p50 %.2f ms, p99 %.2f ms, max %.1f ms, %zu failed\n",
              engine, r.requests, r.seconds, static_cast<double>(r.requests) / r.seconds, r.p50, r.p99, r.max,
              r.failures);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  int clients = 64;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--seconds") seconds = std::atof(argv[i + 1]);
    if (arg == "--clients") clients = std::max(1, std::atoi(argv[i + 1]));
    if (arg == "--drip") dripping = std::max(0, std::atoi(argv[i + 1]));
    if (arg == "--threads") workers = static_cast<std::size_t>(std::max(1, std::atoi(argv[i + 1])));
    if (arg == "--db-pool") pool = static_cast<std::size_t>(std::max(1, std::atoi(argv[i + 1])));
  }
  std::printf("%d clients, download + upload each, %.0f s per engine", clients, seconds);
  if (dripping) std::printf(", %d dripping connections meanwhile", dripping);
  std::printf("\n");
  const auto dir = std::filesystem::temp_directory_path() / ("tessel-bench-" + std::to_string(::getpid()));
  {
    auto sqlite = server::OpenStorage(dir, "", pool);
    Report("sqlite", Run(*sqlite, clients, seconds));
  }
  std::filesystem::remove_all(dir);
  if (const char* url = std::getenv("TESSEL_TEST_DATABASE_URL"); url && *url) {
    auto pg = server::OpenStorage(dir, url, pool);
    Report("postgresql", Run(*pg, clients, seconds));
  } else {
    std::printf("postgresql skipped: TESSEL_TEST_DATABASE_URL is not set (run under scripts/with-postgres)\n");
  }
  return 0;
}
