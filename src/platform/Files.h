#pragma once
// The per-user data folder and whole-file text access. Paths are std::filesystem paths; text is UTF-8
// held in std::string. Failures are raised as FileError with the path and the system's reason, so the
// caller decides whether to log and go on.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace Files {

// $XDG_DATA_HOME/tessel, else ~/.local/share/tessel (on Windows %APPDATA%/tessel).
std::filesystem::path DefaultDataRoot();
// The data root in use: DefaultDataRoot() unless SetDataRoot was called (`--data-dir`).
std::filesystem::path DataRoot();
void SetDataRoot(const std::filesystem::path& root);

bool Exists(const std::filesystem::path& path);
bool IsFolder(const std::filesystem::path& path);

// The whole file; a leading UTF-8 byte-order mark is dropped.
std::string ReadText(const std::filesystem::path& path);
// The whole file exactly as stored.
std::string ReadBytes(const std::filesystem::path& path);
// Replaces the file in place (truncate and write). Prefer WriteAtomic for anything that must survive a
// crash.
void WriteText(const std::filesystem::path& path, std::string_view text);
// Writes a temporary file in the same folder (its name starts with "." so folder scans skip it),
// flushes it to disk and renames it over `path`: readers see the old file or the new one, never a
// mix. The folder must exist.
void WriteAtomic(const std::filesystem::path& path, std::string_view bytes);

// Regular files directly inside `folder`, sorted by name; empty when the folder does not exist.
std::vector<std::filesystem::path> ListFiles(const std::filesystem::path& folder);
// Folders directly inside `folder`, sorted by name.
std::vector<std::filesystem::path> ListFolders(const std::filesystem::path& folder);

// Creates the folder and its parents; nothing when it exists.
void CreateFolders(const std::filesystem::path& folder);
// Deletes a file (or an empty folder); false when there was nothing to delete.
bool Delete(const std::filesystem::path& path);
// Moves a file, replacing `to` if it exists.
void Rename(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace Files
}  // namespace platform
