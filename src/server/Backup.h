#pragma once
// Copies of the server's database and the way back. SQLite goes through its online backup API, a
// consistent snapshot taken while the server keeps serving; PostgreSQL through pg_dump / pg_restore
// found on PATH (custom format, whole database), run without a shell, the URL's password handed over
// in their environment, never on a command line or in a message. A backup holds no signing keys:
// DATA/keys must be kept beside it for the restored tokens and device secrets to keep working.
//
//   server::Backup(dataDir, databaseUrl, "/backups/tessel-2027-01-01");
//   server::Restore(freshDataDir, freshUrl, "/backups/tessel-2027-01-01", /*force=*/false);
#include <filesystem>
#include <stdexcept>
#include <string>

namespace server {

class BackupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes a backup of the database (SQLite in dataDir when databaseUrl is empty) to `out`, mode 0600,
// through a temporary file beside it that is renamed over `out` only once complete.
void Backup(const std::filesystem::path& dataDir, const std::string& databaseUrl, const std::filesystem::path& out);

// Puts the backup `in` into the database. A database that holds tables already is refused unless
// force, which replaces what the backup holds. Throws BackupError.
void Restore(const std::filesystem::path& dataDir, const std::string& databaseUrl, const std::filesystem::path& in,
             bool force);

// The URL with its password (if any) replaced by "***", for messages.
std::string RedactUrl(const std::string& url);

}  // namespace server
