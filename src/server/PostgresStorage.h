#pragma once
// PostgreSQL engine for deployments of several server processes: a bounded pool of connections, one
// per request at a time. A player's row is locked for the whole read-modify-write (SELECT ... FOR
// UPDATE after an INSERT ... ON CONFLICT DO NOTHING that makes sure the row exists), so uploads of one
// player from any process run one after the other. Migrations run under an advisory lock, so
// processes starting together migrate once.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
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

  PostgresStorage(std::string url, std::size_t connections);
  ~PostgresStorage() override;
  PostgresStorage(const PostgresStorage&) = delete;
  PostgresStorage& operator=(const PostgresStorage&) = delete;

  std::string EngineName() const override { return "postgresql"; }
  int SchemaVersion() override;
  std::optional<StoredInventory> Load(const std::string& userId) override;
  StoredInventory Update(const std::string& userId, const Change& change) override;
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

  std::string _url;
  std::size_t _capacity;
  std::size_t _open = 0;
  std::mutex _mutex;
  std::condition_variable _freed;
  std::vector<PgConnection> _idle;
};

}  // namespace server
