#pragma once
// PostgreSQL engine for deployments of several server processes: a bounded pool of connections, one
// per request at a time. A player's row is locked for the whole read-modify-write (SELECT ... FOR
// UPDATE after an INSERT ... ON CONFLICT DO NOTHING that makes sure the row exists), so uploads of one
// player from any process run one after the other. Migrations run under an advisory lock, so
// processes starting together migrate once.
//
// Queued updates go to a few writer threads (a player always to the same one, so its updates apply in
// queue order). A writer takes every update waiting at that moment into one transaction: it locks the
// batch's rows in byte order of their ids (so batches of several processes never deadlock), runs each
// change on what the previous one left, writes each player's last result in one statement and answers
// every update after the commit. If a statement of the batch fails, the batch is rolled back and run
// again one update per savepoint, so a bad one answers its own error alone; changes therefore must
// depend only on the record they are given. Queued loads go to reader threads the same way: every
// load waiting for one is read in one statement, so a download costs no worker and no round trip of
// its own.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server/Storage.h"

struct pg_conn;

namespace server {

// An owning connection: finished when its owner goes.
struct PgFinish {
  void operator()(pg_conn* conn) const;
};
using PgConnection = std::unique_ptr<pg_conn, PgFinish>;

class PostgresStorage final : public IStorage {
 public:
  static constexpr std::chrono::seconds kAcquireWait{10};

  // Its connections, writers, readers and batch cap from `options`; none of them below 1.
  PostgresStorage(std::string url, const StorageOptions& options);
  ~PostgresStorage() override;
  PostgresStorage(const PostgresStorage&) = delete;
  PostgresStorage& operator=(const PostgresStorage&) = delete;

  std::string EngineName() const override { return "postgresql"; }
  int SchemaVersion() override;
  std::optional<StoredInventory> Load(const std::string& userId) override;
  StoredInventory Update(const std::string& userId, const Change& change) override;
  bool QueuesUpdates() const override { return true; }
  void UpdateQueued(std::string userId, Change change, Written written) override;
  bool QueuesReads() const override { return true; }
  void LoadQueued(std::string userId, Loaded loaded) override;
  void Append(TelemetryStream stream, const std::vector<TelemetryRow>& rows) override;
  std::vector<TelemetryRow> ReadAll(TelemetryStream stream) override;
  void AddDevice(const DeviceRecord& device) override;
  std::optional<DeviceRecord> FindDevice(const std::string& deviceId) override;
  bool RevokeDevice(const std::string& deviceId, std::int64_t now) override;
  void AddLinkCode(const std::string& codeHash, const std::string& playerId, std::int64_t expiresAt) override;
  std::optional<std::string> TakeLinkCode(const std::string& codeHash, std::int64_t now) override;
  void JoinInstall(const std::string& installId, const std::string& playerId) override;
  std::vector<std::pair<std::string, std::string>> JoinedInstalls() override;
  std::vector<std::string> ErasePlayer(const std::string& playerId, std::int64_t now) override;

 private:
  class Lease;
  PgConnection Connect();
  PgConnection Acquire();
  void Release(PgConnection conn, bool healthy);
  void Migrate();
  struct Pending;
  struct Lane;
  static void Queue(Lane& lane, std::unique_ptr<Pending> pending);
  bool TakeBatch(Lane& lane, std::vector<std::unique_ptr<Pending>>& batch) const;
  static void AnswerAll(std::vector<std::unique_ptr<Pending>>& batch);
  void Writes(Lane& lane);
  void Reads(Lane& lane);
  void CommitBatch(pg_conn* conn, std::vector<std::unique_ptr<Pending>>& batch);
  void CommitEach(pg_conn* conn, std::vector<std::unique_ptr<Pending>>& batch);

  std::string _url;
  std::size_t _capacity;
  std::size_t _maxBatch;
  std::size_t _open = 0;
  std::mutex _mutex;
  std::condition_variable _freed;
  std::vector<PgConnection> _idle;
  // Last: writers and readers stop before the pool goes.
  std::vector<std::unique_ptr<Lane>> _writers;
  std::vector<std::unique_ptr<Lane>> _readers;
};

}  // namespace server
