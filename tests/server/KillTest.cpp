// kill -9 in the middle of uploads: every upload a client saw acknowledged (200) is there afterwards,
// on one server of each engine restarted on its data, and behind nginx with two servers on one
// PostgreSQL, where the clients carry on against the server left standing.
#include <signal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <thread>

#include <nlohmann/json.hpp>

#include "data/DataTestUtil.h"
#include "server/FreshDatabase.h"
#include "server/ServerProcess.h"

namespace server::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using std::chrono::milliseconds;

// One client uploading its player's record over and over, each time with the next hint.
struct Uploader {
  ServerAccount account;
  std::atomic<int> acked = 0;  // the last hint answered 200
  // Set before the request goes out, so it is at least `acked` and counts an upload that the
  // server may have stored but never answered.
  std::atomic<int> sent = 0;   // the last hint sent
  // Counts a 200 seen once `killed` is set; the request itself may have gone out just before.
  std::atomic<int> okAfterKill = 0;
  std::atomic<int> retries = 0;
};

// Without retry the client stops at the first failure (its only server is gone); with it, it sends
// the same upload again after a failure, as the game's client does.
void Drive(Uploader& u, int port, const std::atomic<bool>& stop, const std::atomic<bool>& killed, bool retry) {
  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(2);
  client.set_read_timeout(10);
  // `acked` starts at 0, so the first hint is 1.
  int hint = u.acked + 1;
  while (!stop) {
    u.sent = hint;
    const json body = {{"userId", u.account.playerId}, {"override", true}, {"data", {{"hint", hint}}}};
    auto res = client.Post("/user_data/upload", {{"Authorization", u.account.bearer}}, body.dump(), "application/json");
    if (res && res->status == 200) {
      // With hint 7 answered 200, `acked` becomes 7 and the next upload carries 8. A failure
      // leaves `hint` as it is, so a retry repeats the same number and the hints have no gaps.
      u.acked = hint++;
      if (killed) ++u.okAfterKill;
      continue;
    }
    if (!retry) return;
    ++u.retries;
    std::this_thread::sleep_for(milliseconds(20));
  }
}

// Gives -2 when the download fails and -1 when there is no data or no hint in it. Both lie below
// 0, the least `acked` can be, so either one fails the callers' lower bound.
int StoredHint(int port, const ServerAccount& account) {
  httplib::Client client("127.0.0.1", port);
  auto res = client.Get("/user_data/download?userId=" + account.playerId, {{"Authorization", account.bearer}});
  if (!res || res->status != 200) return -2;
  // The parsed value is not const, so a missing "data" key yields null here and ends up as -1.
  const json data = json::parse(res->body)["data"];
  return data.is_null() ? -1 : data.value("hint", -1);
}

// Each client's hints rise by one from 1, so its last acknowledged hint is also its number of
// acknowledged uploads: clients at 3 and 5 make 8.
int TotalAcked(const std::vector<std::unique_ptr<Uploader>>& uploaders) {
  int total = 0;
  for (const auto& u : uploaders) total += u->acked;
  return total;
}

// Polls every 5 ms and asks `done` before looking at the clock, so the condition is tried at least
// once. The limit is not enforced while `done` itself runs.
bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(milliseconds(5));
  }
  return true;
}

class SingleServerKillTest : public EngineTest {
 protected:
  void SetUp() override { MakeDatabases({&_db}); }
  // Both servers of a test get the same arguments from here, so the restarted one opens the
  // database the killed one wrote. Without a database the list is empty and the server starts
  // without `--database`.
  std::vector<std::string> Database() const {
    if (!_db) return {};
    return {"--database", _db->Url()};
  }

 private:
  std::unique_ptr<FreshDatabase> _db;
};

TEST_P(SingleServerKillTest, EveryAcknowledgedUploadSurvivesAKillAndARestart) {
  // Declared outside the block below so that the directory outlives the first server and the
  // second one starts on the same files.
  game::testing::TempRoot root;
  std::vector<std::unique_ptr<Uploader>> uploaders;
  {
    ServerProcess server(root.Path(), Database());
    const int port = server.WaitForPort();
    ASSERT_GT(port, 0) << server.Output();
    for (int i = 0; i < 8; ++i) {
      uploaders.push_back(std::make_unique<Uploader>());
      uploaders.back()->account = CreateAccount(port);
      ASSERT_FALSE(uploaders.back()->account.playerId.empty());
    }
    std::atomic<bool> stop = false;
    std::atomic<bool> killed = false;
    std::vector<std::thread> clients;
    for (auto& u : uploaders) clients.emplace_back([&, u = u.get()] { Drive(*u, port, stop, killed, false); });
    // The result is only kept here and asserted after the joins: a failed ASSERT returns from the
    // test, and destroying a thread that is still joinable ends the process.
    const bool loaded = WaitFor([&] { return TotalAcked(uploaders) >= 200; }, std::chrono::seconds(30));
    // Killed while `stop` is still false, so the clients are in the middle of their uploads.
    server.Kill();
    killed = true;
    stop = true;
    for (auto& t : clients) t.join();
    ASSERT_TRUE(loaded) << "the uploads did not get going";
  }
  ServerProcess server(root.Path(), Database());
  const int port = server.WaitForPort();
  ASSERT_GT(port, 0) << server.Output();
  for (std::size_t i = 0; i < uploaders.size(); ++i) {
    const Uploader& u = *uploaders[i];
    const int stored = StoredHint(port, u.account);
    // With `acked` 25 and `sent` 26, the kill may have come before or after the last write, so 25
    // and 26 both pass; 24 means an acknowledged upload is gone.
    EXPECT_GE(stored, u.acked.load()) << "client " << i << " lost an acknowledged upload";
    EXPECT_LE(stored, u.sent.load()) << "client " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, SingleServerKillTest, ::testing::Values("sqlite", "postgresql"));

bool HasNginx() {
  // Looks in these directories only, not along PATH.
  for (const char* dir : {"/usr/sbin", "/usr/bin", "/usr/local/sbin"}) {
    if (::access((std::string(dir) + "/nginx").c_str(), X_OK) == 0) return true;
  }
  return false;
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(DeployKillTest, BehindNginxClientsCarryOnWhenOneServerIsKilled) {
  if (TestPostgresUrl().empty() || !HasNginx()) {
    if (PostgresRequired()) FAIL() << "the two-server setup needs nginx and TESSEL_TEST_DATABASE_URL";
    GTEST_SKIP() << "needs nginx (scripts/setup) and PostgreSQL (scripts/with-postgres)";
  }
  FreshDatabase db(TestPostgresUrl());
  game::testing::TempRoot root;
  const fs::path dir = root.Path() / "deploy";
  ServerProcess deploy(
      ServerProcess::Command{{"/bin/bash", std::string(TESSEL_SOURCE_DIR) + "/scripts/deploy-local", "--database",
                              db.Url(), "--dir", dir.string(), "--binary", ServerBinary().string()}});
  std::smatch front;
  const std::regex frontLine(R"(deploy-local: front http://127\.0\.0\.1:(\d+))");
  // Also ends on "did not start", so a failed deployment is reported at once instead of after 60
  // s; the search further down tells the two outcomes apart.
  ASSERT_TRUE(WaitFor(
      [&] {
        static thread_local std::string text;
        text = deploy.Output();
        return std::regex_search(text, front, frontLine) || text.find("did not start") != std::string::npos;
      },
      std::chrono::seconds(60)))
      << deploy.Output();
  // A match holds iterators into the string it searched, so `front`, `first` and `second` need
  // this copy, which stays unchanged to the end of the test.
  const std::string output = deploy.Output();
  ASSERT_TRUE(std::regex_search(output, front, frontLine)) << output;
  // The port of the front, so the uploads and the later downloads go through nginx and not to one
  // chosen server.
  const int port = std::stoi(front[1]);
  std::smatch first;
  std::smatch second;
  ASSERT_TRUE(std::regex_search(output, first, std::regex(R"(server 1 pid (\d+) on)"))) << output;
  ASSERT_TRUE(std::regex_search(output, second, std::regex(R"(server 2 pid (\d+) on)"))) << output;
  const pid_t victim = std::stoi(first[1]);
  const pid_t survivor = std::stoi(second[1]);

  std::vector<std::unique_ptr<Uploader>> uploaders;
  for (int i = 0; i < 6; ++i) {
    uploaders.push_back(std::make_unique<Uploader>());
    uploaders.back()->account = CreateAccount(port);
    ASSERT_FALSE(uploaders.back()->account.playerId.empty()) << "account " << i;
  }
  std::atomic<bool> stop = false;
  std::atomic<bool> killed = false;
  std::vector<std::thread> clients;
  for (auto& u : uploaders) clients.emplace_back([&, u = u.get()] { Drive(*u, port, stop, killed, true); });
  const bool loaded = WaitFor([&] { return TotalAcked(uploaders) >= 150; }, std::chrono::seconds(30));
  ASSERT_EQ(::kill(victim, SIGKILL), 0);
  killed = true;
  // A client has one upload under way at a time, so at most one of its 20 can have been sent
  // before the kill. Every client must get there; the total would hide one that is stuck.
  const bool carriedOn = WaitFor(
      [&] {
        for (const auto& u : uploaders)
          if (u->okAfterKill < 20) return false;
        return true;
      },
      std::chrono::seconds(30));
  stop = true;
  // Joined before the checks, so that `acked` and `sent` no longer change while they are compared
  // with the stored hint.
  for (auto& t : clients) t.join();
  EXPECT_TRUE(loaded) << "the uploads did not get going";
  EXPECT_TRUE(carriedOn) << "a client stayed stuck after the kill";

  int retries = 0;
  for (std::size_t i = 0; i < uploaders.size(); ++i) {
    const Uploader& u = *uploaders[i];
    retries += u.retries;
    const int stored = StoredHint(port, u.account);
    EXPECT_GE(stored, u.acked.load()) << "client " << i << " lost an acknowledged upload";
    EXPECT_LE(stored, u.sent.load()) << "client " << i;
  }
  // Both servers had their share before the kill.
  EXPECT_NE(ReadFile(dir / "server1.log").find("/user_data/upload"), std::string::npos);
  EXPECT_NE(ReadFile(dir / "server2.log").find("/user_data/upload"), std::string::npos);
  RecordProperty("retriesAfterKill", retries);

  // Read before the stop, since nginx removes its pid file when it exits.
  const std::string nginxPid = ReadFile(dir / "nginx" / "nginx.pid");
  // 143 is 128 + 15, the way a shell reports an end by SIGTERM.
  EXPECT_EQ(deploy.Stop(), 143) << deploy.Output();
  // Signal 0 delivers nothing and only asks whether the process can be signalled; a nonzero result
  // is taken as gone.
  EXPECT_NE(::kill(survivor, 0), 0) << "the script stops its servers";
  // `std::stoi` throws on an empty string, which is what a missing pid file gives.
  if (!nginxPid.empty()) {
    EXPECT_NE(::kill(std::stoi(nginxPid), 0), 0) << "and nginx";
  }
}

}  // namespace
}  // namespace server::testing
