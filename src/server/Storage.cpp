/*
 * Picks the storage engine from the database URL and supplies the queued calls for engines that do
 * not override them. Those defaults run Update or Load at once on the caller's thread and hand the
 * outcome to the callback before returning.
 */
#include "server/Storage.h"

#include <system_error>

#include "server/PostgresStorage.h"
#include "server/SqliteStorage.h"

namespace server {

void IStorage::UpdateQueued(std::string userId, Change change, Written written) {
  std::optional<StoredInventory> stored;
  std::exception_ptr error;
  // Anything thrown, by the engine or by `change`, becomes the callback's error. The callback runs
  // after the try, so an exception of its own goes to the caller.
  try {
    stored = Update(userId, change);
  } catch (...) {
    error = std::current_exception();
  }
  written(std::move(stored), error);
}

void IStorage::LoadQueued(std::string userId, Loaded loaded) {
  std::optional<StoredInventory> stored;
  std::exception_ptr error;
  try {
    stored = Load(userId);
  } catch (...) {
    error = std::current_exception();
  }
  // Neither record nor error means the player has none yet, so `loaded` must look at the error
  // first.
  loaded(std::move(stored), error);
}

const char* TelemetryTable(TelemetryStream stream) {
  return stream == TelemetryStream::Analytics ? "analytics_events" : "crash_reports";
}

std::unique_ptr<IStorage> OpenStorage(const std::filesystem::path& dataDir, const std::string& databaseUrl,
                                      std::size_t connections) {
  StorageOptions options;
  options.connections = connections;
  return OpenStorage(dataDir, databaseUrl, options);
}

std::unique_ptr<IStorage> OpenStorage(const std::filesystem::path& dataDir, const std::string& databaseUrl,
                                      const StorageOptions& options) {
  const std::size_t connections = options.connections;
  if (databaseUrl.empty()) {
    // An existing folder is no error here.
    std::error_code error;
    std::filesystem::create_directories(dataDir, error);
    if (error) throw StorageError("cannot create the data folder " + dataDir.string() + ": " + error.message());
    return std::make_unique<SqliteStorage>(dataDir / SqliteStorage::kFileName, connections);
  }
  if (databaseUrl.starts_with("postgresql://") || databaseUrl.starts_with("postgres://")) {
    return std::make_unique<PostgresStorage>(databaseUrl, options);
  }
  throw StorageError("unknown database URL scheme (expected postgresql://)");
}

}  // namespace server
