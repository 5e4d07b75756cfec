#pragma once
// A PostgreSQL database of its own for one test, on the cluster of TESSEL_TEST_DATABASE_URL
// (scripts/with-postgres), dropped afterwards; and the skip-or-fail rule for when there is none.
#include <libpq-fe.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace server::testing {

inline std::string TestPostgresUrl() {
  const char* url = std::getenv("TESSEL_TEST_DATABASE_URL");
  return url ? url : "";
}
inline bool PostgresRequired() { return std::getenv("TESSEL_REQUIRE_POSTGRES") != nullptr; }

// Runs one statement on the database at url; false (and a test failure) when it fails.
inline bool ExecSql(const std::string& url, const std::string& sql) {
  PGconn* conn = PQconnectdb(url.c_str());
  bool ok = PQstatus(conn) == CONNECTION_OK;
  if (ok) {
    PGresult* r = PQexec(conn, sql.c_str());
    ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    PQclear(r);
  }
  EXPECT_TRUE(ok) << sql << ": " << PQerrorMessage(conn);
  PQfinish(conn);
  return ok;
}

class FreshDatabase {
 public:
  explicit FreshDatabase(std::string base) : _base(std::move(base)) {
    _name = "t" + std::to_string(std::random_device{}() % 1000000000) + "_" + std::to_string(::getpid());
    ExecSql(_base, "CREATE DATABASE " + _name);
    const auto slash = _base.find('/', _base.find("://") + 3);
    const auto query = _base.find('?');
    _url = _base.substr(0, slash == std::string::npos ? _base.size() : slash) + "/" + _name +
           (query == std::string::npos ? "" : _base.substr(query));
  }
  ~FreshDatabase() { ExecSql(_base, "DROP DATABASE IF EXISTS " + _name + " WITH (FORCE)"); }
  FreshDatabase(const FreshDatabase&) = delete;
  FreshDatabase& operator=(const FreshDatabase&) = delete;
  const std::string& Url() const { return _url; }

 private:
  std::string _base;
  std::string _name;
  std::string _url;
};

// A test run once per storage engine ("sqlite", "postgresql"): on PostgreSQL it skips without a cluster,
// or fails when CI requires one, and otherwise gets as many fresh databases as it asks for.
class EngineTest : public ::testing::TestWithParam<std::string> {
 protected:
  bool OnPostgres() const { return GetParam() == "postgresql"; }
  // Call from SetUp: a skip or a fatal failure here keeps the test body from running.
  void MakeDatabases(const std::vector<std::unique_ptr<FreshDatabase>*>& databases) {
    if (!OnPostgres()) return;
    if (TestPostgresUrl().empty()) {
      if (PostgresRequired()) FAIL() << "TESSEL_TEST_DATABASE_URL is not set but PostgreSQL is required";
      GTEST_SKIP() << "PostgreSQL not available: set TESSEL_TEST_DATABASE_URL (scripts/with-postgres does)";
    }
    for (auto* db : databases) *db = std::make_unique<FreshDatabase>(TestPostgresUrl());
  }
};

}  // namespace server::testing
