// Load on the cloud-save server: concurrent loopback clients, each a signed-in player doing
// download + upload in a loop over one kept-alive connection, against each storage engine.
//
//   bench_server_load [--seconds 10] [--clients 64]
// PostgreSQL runs when TESSEL_TEST_DATABASE_URL names a database (scripts/with-postgres sets it).
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

Result Run(server::IStorage& storage, int clients, double seconds) {
  // Each client's device is real, so the run pays for the device checks a deployment pays for.
  server::TokenAuthority tokens(server::KeyRing::FromKeys({server::SigningKey::Generate(0)}), &storage);
  server::CloudService service(storage, tokens);
  server::HttpOptions options;
  options.threads = static_cast<std::size_t>(clients);
  server::HttpServer http(service, options);
  const int port = http.Bind("127.0.0.1", 0);
  std::thread listener([&] { http.Listen(); });
  while (!http.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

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
      nlohmann::json upload = {{"userId", player}, {"override", true},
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
  }
  std::printf("%d clients, download + upload each, %.0f s per engine\n", clients, seconds);
  const auto dir = std::filesystem::temp_directory_path() / ("tessel-bench-" + std::to_string(::getpid()));
  {
    auto sqlite = server::OpenStorage(dir, "");
    Report("sqlite", Run(*sqlite, clients, seconds));
  }
  std::filesystem::remove_all(dir);
  if (const char* url = std::getenv("TESSEL_TEST_DATABASE_URL"); url && *url) {
    auto pg = server::OpenStorage(dir, url, static_cast<std::size_t>(clients));
    Report("postgresql", Run(*pg, clients, seconds));
  } else {
    std::printf("postgresql skipped: TESSEL_TEST_DATABASE_URL is not set (run under scripts/with-postgres)\n");
  }
  return 0;
}
