// One table of storage behaviour, run against both engines. PostgreSQL needs TESSEL_TEST_DATABASE_URL
// (scripts/with-postgres, which scripts/test and CI use); each test gets a schema of its own there.
#include <libpq-fe.h>
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <random>
#include <thread>

#include "data/DataTestUtil.h"
#include "server/Migrations.h"
#include "server/SqliteStorage.h"
#include "server/Storage.h"

namespace server::testing {
namespace {

using game::testing::TempRoot;

// Checks one storage interface against two engines. Database gives each parameterised test an
// empty store, a temp folder for SQLite or a freshly named schema on a shared PostgreSQL server,
// and the test opens one or more IStorage instances on it. Results are judged by what Load and
// ReadAll return and by the revision, which goes up by one with each stored update. Callbacks of
// queued calls may run on another thread, so tests gather answers under a mutex and wait for the
// full count before judging them. An empty URL here means PostgreSQL is not configured, and SetUp
// must find that out before a Database is made.
std::string PostgresUrl() {
  const char* url = std::getenv("TESSEL_TEST_DATABASE_URL");
  return url ? url : "";
}

// A fresh database for one test: a SQLite folder, or a PostgreSQL schema dropped afterwards.
class Database {
 public:
  explicit Database(const std::string& engine) : _engine(engine) {
    // SQLite needs only the temp folder. _schema stays empty, which tells the destructor that
    // there is nothing to drop.
    if (engine == "sqlite") return;
    // The leading letter is needed because an unquoted SQL name cannot start with a digit. The
    // random number and the process id keep test runs that share a server apart.
    _schema = "t" + std::to_string(std::random_device{}()) + std::to_string(::getpid());
    Admin("CREATE SCHEMA " + _schema);
  }
  // CASCADE takes the tables along with the schema. Tests hold their storage in locals, which go
  // before the fixture's db, so the storages are destroyed before this drop.
  ~Database() {
    if (!_schema.empty()) Admin("DROP SCHEMA " + _schema + " CASCADE");
  }
  std::unique_ptr<IStorage> Open(std::size_t connections = 8) const { return Open(StorageOptions{connections}); }
  std::unique_ptr<IStorage> Open(const StorageOptions& options) const {
    // An empty URL selects SQLite in the given folder.
    if (_engine == "sqlite") return OpenStorage(_root.Path(), "", options);
    return OpenStorage(_root.Path(), Url(), options);
  }
  // Runs SQL on the raw database (schema set up by hand, as an older server left it).
  void Raw(const std::string& sql) const {
    if (_engine == "sqlite") {
      sqlite3* db = nullptr;
      // Opening creates the file if it is missing, which matters because tests call Raw before the
      // first Open.
      sqlite3_open((_root.Path() / SqliteStorage::kFileName).c_str(), &db);
      char* error = nullptr;
      // sqlite3_exec runs all the statements of a semicolon-separated text, so a whole schema can
      // be set up in one call.
      const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
      EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
      // The message was allocated by SQLite and has to go back through its own free, which accepts
      // null as well.
      sqlite3_free(error);
      sqlite3_close(db);
    } else {
      Exec(Url(), sql);
    }
  }

 private:
  std::string Url() const {
    const std::string base = PostgresUrl();
    // Makes every connection opened with this URL look up unqualified table names in the test's
    // schema. The '=' inside the option value is written %3D; libpq decodes it to
    // -csearch_path=t123 for a schema t123. A base that already has a query gets '&' instead of
    // '?'.
    return base + (base.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + _schema;
  }
  // Uses the plain URL, since the schema being created or dropped does not have to be on the
  // search path.
  void Admin(const std::string& sql) const { Exec(PostgresUrl(), sql); }
  static void Exec(const std::string& url, const std::string& sql) {
    PGconn* conn = PQconnectdb(url.c_str());
    // A failed ASSERT returns from this function only; the calling test goes on.
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    // Dropping a schema with CASCADE raises notices about the tables it takes, which libpq would
    // otherwise print to stderr.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    PGresult* r = PQexec(conn, sql.c_str());
    // PQexec stops at the first statement that fails and returns the last result, so one check
    // covers a text of several statements. A SELECT ends in TUPLES_OK, other commands in
    // COMMAND_OK.
    EXPECT_TRUE(PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK)
        << sql << ": " << PQerrorMessage(conn);
    PQclear(r);
    PQfinish(conn);
  }

  std::string _engine;
  std::string _schema;
  TempRoot _root;
};

class StorageTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    // Without a server the PostgreSQL half is skipped, unless TESSEL_REQUIRE_POSTGRES is set: then
    // it fails, so that a run meant to cover both engines cannot pass with one. The check comes
    // before Database is made because its constructor already connects.
    if (GetParam() == "postgresql" && PostgresUrl().empty()) {
      if (std::getenv("TESSEL_REQUIRE_POSTGRES"))
        FAIL() << "TESSEL_TEST_DATABASE_URL is not set but PostgreSQL is required";
      GTEST_SKIP() << "PostgreSQL not available: set TESSEL_TEST_DATABASE_URL (scripts/with-postgres does)";
    }
    db = std::make_unique<Database>(GetParam());
  }
  std::unique_ptr<Database> db;
};

// A change that ignores the current record and stores a fixed text. The text is captured by copy
// because a queued change may run after the caller's string is gone.
IStorage::Change Set(std::string text) {
  return [text](const std::optional<StoredInventory>&) { return text; };
}

TEST_P(StorageTest, WritesReadsAndCountsRevisions) {
  auto storage = db->Open();
  EXPECT_EQ(storage->EngineName(), GetParam());
  EXPECT_EQ(storage->SchemaVersion(), kSchemaVersion);
  EXPECT_FALSE(storage->Load("p1"));

  // Starts out filled, so that finding it empty later proves the change was called with no record,
  // not that it was never called.
  std::optional<StoredInventory> seen = StoredInventory{"sentinel"};
  const auto first = storage->Update("p1", [&](const std::optional<StoredInventory>& current) {
    seen = current;
    return std::string(R"({"hint":1})");
  });
  EXPECT_FALSE(seen) << "no record before the first write";
  EXPECT_EQ(first.revision, 1);
  EXPECT_GT(first.updatedAt, 0);

  const auto second = storage->Update("p1", [&](const std::optional<StoredInventory>& current) {
    seen = current;
    // Needs no check for a missing record, as the first update has stored one. The result,
    // {"hint":1}!, is no longer JSON, which shows that the storage keeps text as it is given.
    return current->json + "!";
  });
  ASSERT_TRUE(seen);
  EXPECT_EQ(seen->json, R"({"hint":1})");
  EXPECT_EQ(second.revision, 2);
  const auto loaded = storage->Load("p1");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->json, R"({"hint":1}!)");
  EXPECT_EQ(loaded->revision, 2);
  EXPECT_FALSE(storage->Load("p2"));

  // Ids are data, never statement text.
  const std::string hostile = "x'); DROP TABLE inventories; --\xe2\x82\xac";
  // Pasted into a statement, the quote and bracket would end the literal and run the DROP. The
  // last three bytes are a euro sign in UTF-8, so ids beyond ASCII are covered too.
  storage->Update(hostile, Set("{}"));
  EXPECT_EQ(storage->Load(hostile)->json, "{}");
  // That p1 still loads shows the table survived.
  EXPECT_TRUE(storage->Load("p1"));
}

TEST_P(StorageTest, AFailedChangeStoresNothing) {
  auto storage = db->Open();
  storage->Update("p1", Set("kept"));
  // The return type has to be spelled out: a lambda that only throws would be deduced as void and
  // would not convert to a Change.
  const auto fail = [](const std::optional<StoredInventory>&) -> std::string { throw std::runtime_error("refused"); };
  EXPECT_THROW(storage->Update("p1", fail), std::runtime_error);
  // The same failure with no record yet, where an engine might have inserted a row before calling
  // the change.
  EXPECT_THROW(storage->Update("new", fail), std::runtime_error);
  EXPECT_EQ(storage->Load("p1")->json, "kept");
  EXPECT_EQ(storage->Load("p1")->revision, 1);
  EXPECT_FALSE(storage->Load("new")) << "not even an empty row shows";
  // The engine is still usable afterwards (no transaction left open).
  EXPECT_EQ(storage->Update("new", Set("later")).revision, 1);
}

TEST_P(StorageTest, ConcurrentUpdatesOfOnePlayerSerialise) {
  // Twelve threads share six connections, so callers compete for connections as well as for the
  // player's record.
  auto storage = db->Open(6);
  constexpr int kThreads = 12;
  constexpr int kEach = 15;
  std::vector<std::thread> threads;
  std::atomic<int> failures = 0;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        // An exception that left a thread's function would end the whole test program, so failures
        // are counted and checked after the join.
        try {
          // Each update appends to what it read; a lost update would drop a mark.
          storage->Update("shared", [&](const std::optional<StoredInventory>& current) {
            return (current ? current->json : std::string()) + static_cast<char>('a' + t);
          });
        } catch (...) {
          ++failures;
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  const auto result = storage->Load("shared");
  ASSERT_TRUE(result);
  // 12 threads times 15 updates make 180 marks and revision 180. The count per letter below also
  // catches one thread's mark lost and another's applied twice, which the total alone would hide.
  EXPECT_EQ(result->json.size(), static_cast<std::size_t>(kThreads * kEach));
  EXPECT_EQ(result->revision, kThreads * kEach);
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(std::count(result->json.begin(), result->json.end(), static_cast<char>('a' + t)), kEach);
  }
}

// Queued and waited updates of one player mix in one queue: each is answered once, after its commit,
// none is lost, and a failed change answers its error with nothing stored.
TEST_P(StorageTest, QueuedUpdatesAreEachAnsweredOnceAfterTheirCommit) {
  auto storage = db->Open(4);
  constexpr int kThreads = 8;
  constexpr int kEach = 20;
  std::mutex mutex;
  std::condition_variable answeredAll;
  int answered = 0;
  int errors = 0;
  std::vector<std::int64_t> revisions;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        // Captures t by value because the queue may run the change after this thread's function
        // has returned.
        auto append = [t](const std::optional<StoredInventory>& current) {
          return (current ? current->json : std::string()) + static_cast<char>('a' + t);
        };
        // Even steps wait and odd ones are queued, so each thread makes 10 of each: 160 updates in
        // all, 80 of them answered through the callback.
        if (i % 2 == 0) {
          storage->Update("shared", append);
          continue;
        }
        // The callback refers to locals of the test, so the test must not end normally before all
        // the answers are in.
        storage->UpdateQueued("shared", append, [&](std::optional<StoredInventory> stored, std::exception_ptr error) {
          std::lock_guard lock(mutex);
          if (error || !stored) {
            ++errors;
          } else {
            revisions.push_back(stored->revision);
          }
          ++answered;
          answeredAll.notify_all();
        });
      }
    });
  }
  for (auto& t : threads) t.join();
  std::unique_lock lock(mutex);
  // The time limit turns a lost answer into a failure instead of a hang.
  ASSERT_TRUE(answeredAll.wait_for(lock, std::chrono::seconds(30), [&] { return answered == kThreads * kEach / 2; }));
  EXPECT_EQ(errors, 0);
  std::sort(revisions.begin(), revisions.end());
  // Sorting puts equal revisions side by side. Each commit takes the next number, so two answers
  // with the same one would mean that an answer did not report its own commit.
  EXPECT_EQ(std::adjacent_find(revisions.begin(), revisions.end()), revisions.end()) << "two answers, one revision";
  lock.unlock();
  const auto result = storage->Load("shared");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->revision, kThreads * kEach);
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(std::count(result->json.begin(), result->json.end(), static_cast<char>('a' + t)), kEach);
  }

  std::promise<std::exception_ptr> failed;
  storage->UpdateQueued(
      "shared", [](const std::optional<StoredInventory>&) -> std::string { throw std::runtime_error("no"); },
      [&](std::optional<StoredInventory> stored, std::exception_ptr error) {
        EXPECT_FALSE(stored);
        failed.set_value(error);
      });
  // get() waits for the callback, and a non-null exception_ptr counts as true.
  EXPECT_TRUE(failed.get_future().get());
  // Still 160: the refused change used up no revision.
  EXPECT_EQ(storage->Load("shared")->revision, kThreads * kEach);
}

// Many players' queued updates interleaved, so the writer batches them: each answer's revision is
// the length of the text it stored (nothing lost or applied twice), each thread's marks keep their
// queue order, and changes that throw answer their error without touching anyone else's write.
// Also with one writer taking one update at a time, and with more writers than the pool has spare.
TEST_P(StorageTest, QueuedUpdatesOfManyPlayersBatchWithoutLossOrReordering) {
  const StorageOptions settings[] = {{.connections = 4},
                                     {.connections = 4, .writers = 1, .maxBatch = 1},
                                     {.connections = 2, .writers = 3, .readers = 1, .maxBatch = 4}};
  for (std::size_t s = 0; s < std::size(settings); ++s) {
    SCOPED_TRACE("settings " + std::to_string(s));
    // All settings run on the same database, so each needs players of its own, such as s1-p3, for
    // revisions to start from nothing.
    const std::string prefix = "s" + std::to_string(s) + "-p";
    auto storage = db->Open(settings[s]);
    constexpr int kThreads = 6;
    constexpr int kEach = 60;
    constexpr int kPlayers = 5;
    std::mutex mutex;
    std::condition_variable answeredAll;
    int answered = 0;
    int wrong = 0;
    std::vector<int> stored(kPlayers, 0);
    std::vector<int> refused(kPlayers, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < kEach; ++i) {
          // Consecutive steps of a thread go to different players: thread 2 at step 4 writes
          // player 1, at step 5 player 2. That keeps the players' updates interleaved in the
          // queue.
          const int player = (i + t) % kPlayers;
          // Steps 3, 10, 17 and so on up to 59 are refused, 9 of each thread's 60, so failing
          // changes are spread among good ones.
          const bool fails = i % 7 == 3;
          // A mark is the thread's letter and its sequence number's last digit, so order shows.
          const std::string mark = {static_cast<char>('a' + t), static_cast<char>('0' + i % 10)};
          auto change = [mark, fails](const std::optional<StoredInventory>& current) {
            if (fails) throw std::runtime_error("refused");
            return (current ? current->json : std::string()) + mark;
          };
          storage->UpdateQueued(prefix + std::to_string(player), change,
                                [&, player, fails](std::optional<StoredInventory> result, std::exception_ptr error) {
                                  std::lock_guard lock(mutex);
                                  if (fails) {
                                    // A refused change must bring an error and no record; anything
                                    // else counts as wrong.
                                    wrong += !error || result;
                                    ++refused[player];
                                  } else {
                                    // Each stored change adds one mark of two characters, so the
                                    // text at revision 7 must be 14 long. A change applied twice
                                    // in one commit, or a revision taken from another update,
                                    // breaks that.
                                    wrong += error || !result ||
                                             result->json.size() != 2 * static_cast<std::size_t>(result->revision);
                                    ++stored[player];
                                  }
                                  ++answered;
                                  answeredAll.notify_all();
                                });
        }
      });
    }
    for (auto& t : threads) t.join();
    {
      std::unique_lock lock(mutex);
      ASSERT_TRUE(answeredAll.wait_for(lock, std::chrono::seconds(30), [&] { return answered == kThreads * kEach; }));
      EXPECT_EQ(wrong, 0);
    }
    for (int player = 0; player < kPlayers; ++player) {
      const auto result = storage->Load(prefix + std::to_string(player));
      ASSERT_TRUE(result);
      // What the callbacks reported as stored must match what the database holds, so no answer
      // claims a write that was not kept.
      EXPECT_EQ(result->revision, stored[player]);
      ASSERT_EQ(result->json.size(), 2 * static_cast<std::size_t>(stored[player]));
      for (int t = 0; t < kThreads; ++t) {
        std::string digits;
        // Marks are two characters long, so even places hold letters and odd places the digit that
        // goes with each.
        for (std::size_t k = 0; k < result->json.size(); k += 2) {
          if (result->json[k] == 'a' + t) digits += result->json[k + 1];
        }
        // Thread t reaches this player every kPlayers steps, skipping the refused ones.
        std::string expected;
        for (int i = 0; i < kEach; ++i) {
          // Rebuilds the digits from the same rules the threads used. Thread 0 reaches player 0 at
          // steps 0, 5, 10 and so on; without the refused 10 and 45 that gives 0550505005.
          if ((i + t) % kPlayers == player && i % 7 != 3) expected += static_cast<char>('0' + i % 10);
        }
        EXPECT_EQ(digits, expected) << "player " << player << ", thread " << t;
      }
    }
  }
}

// Queued loads of several players from several threads, some of one that has no record, each get
// that player's record (or none), also while queued writes of the same players go on.
TEST_P(StorageTest, QueuedLoadsAnswerEachTheirOwnPlayersRecord) {
  auto storage = db->Open(4);
  constexpr int kPlayers = 4;
  // Each player's text has a length of its own, from "x" for p0 to "xxxx" for p3, so a record
  // handed to the wrong caller shows.
  for (int p = 0; p < kPlayers; ++p) storage->Update("p" + std::to_string(p), Set(std::string(p + 1, 'x')));
  std::mutex mutex;
  std::condition_variable done;
  int answered = 0;
  int wrong = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        const int player = (i + t) % (kPlayers + 1);  // kPlayers: never written
        if (i % 5 == 0 && player < kPlayers) {
          // Writes the text the player already has, so a load is right whether it runs before or
          // after; only the revision moves, which is why the check below asks for at least 1. The
          // empty callback touches no locals, so these writes need not be waited for.
          storage->UpdateQueued("p" + std::to_string(player), Set(std::string(player + 1, 'x')),
                                [](std::optional<StoredInventory>, std::exception_ptr) {});
        }
        storage->LoadQueued(
            "p" + std::to_string(player), [&, player](std::optional<StoredInventory> stored, std::exception_ptr error) {
              std::lock_guard lock(mutex);
              if (player == kPlayers) {
                // A player without a record is a normal answer: no record and no error either.
                wrong += error || stored;
              } else {
                wrong += error || !stored || stored->json != std::string(player + 1, 'x') || stored->revision < 1;
              }
              ++answered;
              done.notify_all();
            });
      }
    });
  }
  for (auto& t : threads) t.join();
  std::unique_lock lock(mutex);
  // 4 threads times 40 loads; the queued writes are not counted.
  ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(30), [&] { return answered == 160; }));
  EXPECT_EQ(wrong, 0);
}

// A write the database itself refuses (PostgreSQL takes no invalid UTF-8) fails alone: the updates
// queued around it, some of them likely in the same batch, are stored.
TEST_P(StorageTest, AQueuedWriteTheDatabaseRefusesFailsAlone) {
  auto storage = db->Open(4);
  storage->Update("p1", Set("x"));
  std::mutex mutex;
  std::condition_variable done;
  std::vector<std::pair<std::string, bool>> answers;
  // The callback keeps its own copy of player, since the string made from the literal at the call
  // is gone when queue returns.
  const auto queue = [&](const std::string& player, std::string text) {
    storage->UpdateQueued(player, Set(std::move(text)),
                          [&, player](std::optional<StoredInventory> result, std::exception_ptr error) {
                            std::lock_guard lock(mutex);
                            answers.emplace_back(player, result && !error);
                            done.notify_all();
                          });
  };
  for (int round = 0; round < 20; ++round) {
    queue("p1", "one" + std::to_string(round));
    // These bytes are never valid UTF-8. The change itself succeeds, so on PostgreSQL the error
    // comes from the database, while SQLite stores them as they are.
    queue("bad", "\xff\xfe");
    queue("p2", "two" + std::to_string(round));
  }
  std::unique_lock lock(mutex);
  ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(30), [&] { return answers.size() == 60; }));
  for (const auto& [player, ok] : answers) {
    // The p1 and p2 updates must succeed on both engines, the bad ones on SQLite only.
    EXPECT_EQ(ok, player != "bad" || GetParam() == "sqlite") << player;
  }
  lock.unlock();
  EXPECT_EQ(storage->Load("p1")->json, "one19");
  // One direct write and 20 queued ones make 21, and the text is that of the last round, so no
  // neighbour was dropped or moved behind another.
  EXPECT_EQ(storage->Load("p1")->revision, 21);
  EXPECT_EQ(storage->Load("p2")->json, "two19");
  EXPECT_EQ(storage->Load("bad").has_value(), GetParam() == "sqlite");
}

TEST_P(StorageTest, ReopeningKeepsRecordsAndMigratesOnce) {
  {
    auto storage = db->Open();
    storage->Update("p1", Set("one"));
  }
  auto again = db->Open();
  EXPECT_EQ(again->SchemaVersion(), kSchemaVersion);
  EXPECT_EQ(again->Load("p1")->json, "one");
  // Two instances at once (two server processes) share the records.
  auto other = db->Open();
  other->Update("p1", Set("two"));
  // again has already loaded "one", so this fails if an instance answers from what it remembers
  // instead of from the database.
  EXPECT_EQ(again->Load("p1")->json, "two");
  EXPECT_EQ(again->Load("p1")->revision, 2);
}

TEST_P(StorageTest, AnOlderSchemaIsMigratedWithItsRecords) {
  // As the first released server left it: version 1, no revision column.
  db->Raw(std::string(kSchemaVersionTable) + "; INSERT INTO schema_version (version) VALUES (1); " +
          std::string(kMigrations[0]) + "; INSERT INTO inventories (user_id, data, updated_at) VALUES ('old', 'x', 5)");
  // The database stands at version 1 with one record, so opening it has to run the later
  // migrations over existing data.
  auto storage = db->Open();
  EXPECT_EQ(storage->SchemaVersion(), kSchemaVersion);
  const auto old = storage->Load("old");
  ASSERT_TRUE(old);
  EXPECT_EQ(old->json, "x");
  // A record from before revisions counts as 0, so its next update gets 1, just like the first
  // write of a new player.
  EXPECT_EQ(old->revision, 0);
  EXPECT_EQ(storage->Update("old", Set("y")).revision, 1);
}

TEST_P(StorageTest, ASchemaFromANewerServerIsRefused) {
  // Only the version table exists here and its number is far above this server's, so Open has to
  // refuse rather than try to migrate.
  db->Raw(std::string(kSchemaVersionTable) + "; INSERT INTO schema_version (version) VALUES (99)");
  EXPECT_THROW(db->Open(), StorageError);
}

TEST_P(StorageTest, TelemetryBatchesAreKeptPerStreamInArrivalOrder) {
  auto storage = db->Open();
  // Tests vary player, receive time, position and name; the other values are fixed so that they
  // can be checked after the round trip.
  auto row = [](std::string player, std::int64_t received, int position, std::string name) {
    return TelemetryRow{std::move(player), received,        position, 1'800'000'000,
                        "event",           std::move(name), "level",  "10_cat"};
  };
  storage->Append(TelemetryStream::Analytics, {row("install:b", 20, 0, "b1"), row("install:b", 20, 1, "b2")});
  storage->Append(TelemetryStream::Analytics, {row("install:a", 30, 0, "a1")});
  storage->Append(TelemetryStream::Analytics, {row("install:b", 10, 0, "b0")});
  storage->Append(TelemetryStream::CrashReports, {row("player:p", 5, 0, "line 'with' quotes")});
  const auto events = storage->ReadAll(TelemetryStream::Analytics);
  std::vector<std::string> names;
  for (const auto& e : events) names.push_back(e.name);
  // Rows come back by player, then receive time, then position, not in the order they were
  // appended: a1 is first although received last, and b0, appended after b1, precedes it because
  // 10 is before 20.
  EXPECT_EQ(names, (std::vector<std::string>{"a1", "b0", "b1", "b2"}));
  EXPECT_EQ(events[0].clientTime, 1'800'000'000);
  EXPECT_EQ(events[0].value, "10_cat");
  const auto crashes = storage->ReadAll(TelemetryStream::CrashReports);
  ASSERT_EQ(crashes.size(), 1u);
  EXPECT_EQ(crashes[0].name, "line 'with' quotes");
  EXPECT_EQ(crashes[0].player, "player:p");
}

TEST_P(StorageTest, DevicesLinkCodesAndErasingAPlayer) {
  auto storage = db->Open();
  storage->AddDevice({.deviceId = "td-1", .playerId = "tp-a", .secretHash = "h1", .createdAt = 5, .revokedAt = 0});
  storage->AddDevice({.deviceId = "td-2", .playerId = "tp-a", .secretHash = "h2", .createdAt = 6, .revokedAt = 0});
  storage->AddDevice({.deviceId = "td-3", .playerId = "tp-b", .secretHash = "h3", .createdAt = 7, .revokedAt = 0});
  EXPECT_THROW(
      storage->AddDevice({.deviceId = "td-1", .playerId = "tp-x", .secretHash = "h", .createdAt = 1, .revokedAt = 0}),
      StorageError)
      << "device ids are unique";
  ASSERT_TRUE(storage->FindDevice("td-2"));
  EXPECT_EQ(storage->FindDevice("td-2")->secretHash, "h2");
  EXPECT_FALSE(storage->FindDevice("td-9"));
  EXPECT_TRUE(storage->RevokeDevice("td-2", 50));
  // Only the call that changes something returns true, and the second leaves the first time, 50,
  // in place.
  EXPECT_FALSE(storage->RevokeDevice("td-2", 60)) << "revoked once";
  EXPECT_EQ(storage->FindDevice("td-2")->revokedAt, 50);

  // A code is taken once, and not after it expired.
  storage->AddLinkCode("c1", "tp-a", 100);
  storage->AddLinkCode("c2", "tp-a", 100);
  // The expiry time itself is already too late: a code that expires at 100 is refused at 100 and
  // still good at 99.
  EXPECT_FALSE(storage->TakeLinkCode("c2", 100));
  EXPECT_EQ(storage->TakeLinkCode("c1", 99), std::optional<std::string>("tp-a"));
  // The time is the same as in the successful call, so only the earlier taking can be the reason
  // for the refusal.
  EXPECT_FALSE(storage->TakeLinkCode("c1", 99));

  // The first player to claim an install keeps it.
  storage->JoinInstall("i-a", "tp-a");
  // A late claim is ignored without an error; i-a stays with tp-a.
  storage->JoinInstall("i-a", "tp-b");
  storage->JoinInstall("i-b", "tp-b");
  EXPECT_EQ(storage->JoinedInstalls(),
            (std::vector<std::pair<std::string, std::string>>{{"i-a", "tp-a"}, {"i-b", "tp-b"}}));

  storage->Update("tp-a", Set(R"({"hint":1})"));
  storage->Update("tp-b", Set(R"({"hint":2})"));
  auto row = [](std::string player) { return TelemetryRow{std::move(player), 1, 0, 1, "event", "e", "", ""}; };
  // Two of these rows belong to tp-a: one under its player id and one through install i-a, which
  // it joined. Erasing has to find both and leave the rows of i-b and tp-b.
  storage->Append(TelemetryStream::Analytics,
                  {row("player:tp-a"), row("install:i-a"), row("install:i-b"), row("player:tp-b")});
  storage->Append(TelemetryStream::CrashReports, {row("player:tp-a"), row("player:tp-b")});

  // Returns just the devices this call revoked, so td-2, revoked earlier, is not among them.
  EXPECT_EQ(storage->ErasePlayer("tp-a", 70), std::vector<std::string>{"td-1"});
  EXPECT_FALSE(storage->Load("tp-a"));
  EXPECT_TRUE(storage->Load("tp-b"));
  std::vector<std::string> left;
  for (const auto& r : storage->ReadAll(TelemetryStream::Analytics)) left.push_back(r.player);
  EXPECT_EQ(left, (std::vector<std::string>{"install:i-b", "player:tp-b"}));
  ASSERT_EQ(storage->ReadAll(TelemetryStream::CrashReports).size(), 1u);
  // The device row outlives the player, marked with the time of the erasure.
  EXPECT_EQ(storage->FindDevice("td-1")->revokedAt, 70);
  EXPECT_EQ(storage->FindDevice("td-3")->revokedAt, 0);
  EXPECT_EQ(storage->JoinedInstalls(), (std::vector<std::pair<std::string, std::string>>{{"i-b", "tp-b"}}));
}

// The parameter is also the test's name suffix and the value EngineName() is compared with, so it
// has to match the engine's own name and contain only characters allowed in test names.
INSTANTIATE_TEST_SUITE_P(Engines, StorageTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST(OpenStorageTest, UnknownUrlsAndUnreachableDatabasesFail) {
  TempRoot root;
  EXPECT_THROW(OpenStorage(root.Path(), "mysql://localhost/x"), StorageError);
  // Port 1 on loopback: nothing listens there.
  EXPECT_THROW(OpenStorage(root.Path(), "postgresql://tessel@127.0.0.1:1/postgres?connect_timeout=2"), StorageError);
  // Even root cannot create a folder under /proc, so this fails whoever runs the tests.
  EXPECT_THROW(OpenStorage("/proc/no-such-folder", ""), StorageError);
}

}  // namespace
}  // namespace server::testing
