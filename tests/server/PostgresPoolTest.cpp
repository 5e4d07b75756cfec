// The real server on PostgreSQL with many more clients than database connections: every request
// waits its turn for one of the pool's connections, none fails, and the database never sees more
// connections from the server than --db-pool.
#include <httplib.h>
#include <libpq-fe.h>

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include <nlohmann/json.hpp>

#include "data/DataTestUtil.h"
#include "server/ServerProcess.h"

namespace server::testing {
namespace {

using nlohmann::json;

// One statement on a fresh connection; the first value of the answer.
std::string Query(const std::string& url, const std::string& sql) {
  PGconn* conn = PQconnectdb(url.c_str());
  std::string value;
  if (PQstatus(conn) == CONNECTION_OK) {
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    PGresult* r = PQexec(conn, sql.c_str());
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) value = PQgetvalue(r, 0, 0);
    PQclear(r);
  }
  PQfinish(conn);
  return value;
}

TEST(PostgresPoolTest, ManyClientsWaitForTheBoundedPoolAndNoneFails) {
  const char* base = std::getenv("TESSEL_TEST_DATABASE_URL");
  if (!base || !*base) {
    if (std::getenv("TESSEL_REQUIRE_POSTGRES"))
      FAIL() << "TESSEL_TEST_DATABASE_URL is not set but PostgreSQL is required";
    GTEST_SKIP() << "PostgreSQL not available: set TESSEL_TEST_DATABASE_URL (scripts/with-postgres does)";
  }
  const std::string name = "pool" + std::to_string(std::random_device{}() % 1000000);
  Query(base, "CREATE SCHEMA " + name);
  const std::string url = std::string(base) + "?application_name=" + name + "&options=-csearch_path%3D" + name;

  game::testing::TempRoot root;
  // Each client comes as its own address so that two hundred accounts fit the creation budget.
  ServerProcess process(root.Path(), {"--database", url, "--db-pool", "3", "--threads", "64", "--trust-forwarded-for"});
  const int port = process.WaitForPort();
  ASSERT_GT(port, 0) << process.Output();

  std::atomic<bool> done = false;
  std::atomic<int> most = 0;
  std::thread watcher([&] {
    while (!done) {
      const std::string n =
          Query(base, "SELECT count(*) FROM pg_stat_activity WHERE application_name = '" + name + "'");
      if (!n.empty()) most = std::max(most.load(), std::stoi(n));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  std::atomic<int> failures = 0;
  std::vector<std::thread> clients;
  for (int c = 0; c < 200; ++c) {
    clients.emplace_back([&, c] {
      const ServerAccount account = CreateAccount(port, "10.0.0." + std::to_string(c));
      if (account.playerId.empty()) {
        ++failures;
        return;
      }
      const std::string& player = account.playerId;
      const httplib::Headers auth = {{"Authorization", account.bearer}};
      httplib::Client client("127.0.0.1", port);
      for (int i = 0; i < 5; ++i) {
        const json body = {
            {"userId", player}, {"override", false}, {"data", {{"completedLevelIds", {"l" + std::to_string(i)}}}}};
        auto res = client.Post("/user_data/upload", auth, body.dump(), "application/json");
        if (!res || res->status != 200) ++failures;
      }
    });
  }
  for (auto& t : clients) t.join();
  done = true;
  watcher.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_GE(most.load(), 1);
  EXPECT_LE(most.load(), 3);
  EXPECT_EQ(Query(url, "SELECT sum(revision) FROM inventories"), "1000");
  process.Stop();
  Query(base, "DROP SCHEMA " + name + " CASCADE");
}

}  // namespace
}  // namespace server::testing
