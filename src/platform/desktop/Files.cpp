/*
 * File access that turns failures into FileError, with the path and the system's reason in the
 * message, while Exists and IsFolder answer false instead. Reads and writes go through POSIX
 * descriptors, the rest mostly through std::filesystem. WriteText rewrites a file where it stands;
 * WriteAtomic builds a temporary beside it and renames that over the target. The data root is a
 * process-wide setting behind a mutex.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform::Files {
namespace fs = std::filesystem;

namespace {

std::mutex& RootMutex() {
  static std::mutex m;
  return m;
}
// Empty means no override. Touch it only with RootMutex held, as DataRoot and SetDataRoot do.
fs::path& RootOverride() {
  static fs::path root;
  return root;
}

[[noreturn]] void Fail(std::string_view what, const fs::path& path, int err) {
  std::string message(what);
  message += " '";
  message += path.string();
  message += "': ";
  message += std::strerror(err);
  throw FileError(message);
}

[[noreturn]] void Fail(std::string_view what, const fs::path& path, const std::error_code& ec) {
  std::string message(what);
  message += " '";
  message += path.string();
  message += "': ";
  message += ec.message();
  throw FileError(message);
}

// On failure it closes fd itself before throwing, so callers must not close it again. errno is
// saved first because close may change it.
void WriteAll(int fd, std::string_view bytes, const fs::path& path) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      Fail("Can not write", path, err);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

// A missing folder gives an empty list, but one that exists and can not be opened throws. Entries
// whose type can not be read are left out.
std::vector<fs::path> List(const fs::path& folder, bool folders) {
  std::vector<fs::path> out;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return out;
  fs::directory_iterator it(folder, ec);
  if (ec) Fail("Can not list", folder, ec);
  for (const fs::directory_entry& entry : it) {
    std::error_code typeError;
    bool match = folders ? entry.is_directory(typeError) : entry.is_regular_file(typeError);
    if (match) out.push_back(entry.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

fs::path DefaultDataRoot() {
#if defined(_WIN32)
  if (const char* appData = std::getenv("APPDATA"); appData && *appData) return fs::path(appData) / "tessel";
#endif
  // A relative XDG_DATA_HOME is ignored: with XDG_DATA_HOME=data and HOME=/home/user the result is
  // /home/user/.local/share/tessel.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
    return fs::path(xdg) / "tessel";
  }
  if (const char* home = std::getenv("HOME"); home && *home) {
    return fs::path(home) / ".local" / "share" / "tessel";
  }
  return fs::current_path() / "tessel-data";
}

fs::path DataRoot() {
  std::lock_guard lock(RootMutex());
  if (!RootOverride().empty()) return RootOverride();
  return DefaultDataRoot();
}

// An empty path removes the override, and DataRoot goes back to the default.
void SetDataRoot(const fs::path& root) {
  std::lock_guard lock(RootMutex());
  RootOverride() = root;
}

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool IsFolder(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

std::string ReadBytes(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("Can not open", path, errno);
  std::string out;
  char buffer[16384];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      Fail("Can not read", path, err);
    }
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

std::string ReadText(const fs::path& path) {
  std::string text = ReadBytes(path);
  // Drops a UTF-8 byte order mark, so a parser meets the text's own first character first.
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  return text;
}

// Truncates first, so a failed write leaves the file empty or cut short. It keeps the same file on
// disk, which ClearCrashReports needs: after a rename the crash handler's descriptor would still
// point at the old one.
void WriteText(const fs::path& path, std::string_view text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("Can not open for writing", path, errno);
  WriteAll(fd, text, path);
  if (::close(fd) != 0) Fail("Can not close", path, errno);
}

// Readers see the whole old content or the whole new one. The temporary lies in the target's
// folder because rename can not cross file systems; for save.json in process 1234 the first call
// uses .save.json.tmp-1234-0.
void WriteAtomic(const fs::path& path, std::string_view bytes) {
  static std::atomic<unsigned> counter{0};
  fs::path folder = path.parent_path();
  // Unique per process and call, so two writers never share a temporary file.
  fs::path temp = folder / ("." + path.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                            std::to_string(counter.fetch_add(1)));
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("Can not create", temp, errno);
  // Every way out before the rename removes the temporary: on a full disk a partial one would take
  // the last free space and fail every later save too.
  struct RemoveUnlessRenamed {
    const fs::path& temp;
    bool renamed = false;
    ~RemoveUnlessRenamed() {
      if (!renamed) ::unlink(temp.c_str());
    }
  } cleanup{temp};
  WriteAll(fd, bytes, temp);
  // The data must be on disk before the name points to it, or a power cut after the rename could
  // leave the target incomplete.
  if (::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    Fail("Can not flush", temp, err);
  }
  if (::close(fd) != 0) Fail("Can not close", temp, errno);
  if (::rename(temp.c_str(), path.c_str()) != 0) Fail("Can not replace", path, errno);
  cleanup.renamed = true;
  // The rename itself must reach the disk too, or a power cut could bring the old name back.
  int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
#ifdef __EMSCRIPTEN__
  // The browser keeps files in memory; the page copies them to IndexedDB.
  EM_ASM({
    if (Module.tesselSyncFiles) Module.tesselSyncFiles();
  });
#endif
}

std::vector<fs::path> ListFiles(const fs::path& folder) { return List(folder, false); }
std::vector<fs::path> ListFolders(const fs::path& folder) { return List(folder, true); }

void CreateFolders(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) Fail("Can not create folder", folder, ec);
}

// False means nothing was there. A folder is removed only when empty; otherwise this throws.
bool Delete(const fs::path& path) {
  std::error_code ec;
  bool removed = fs::remove(path, ec);
  if (ec) Fail("Can not delete", path, ec);
  return removed;
}

// An existing file at the target is replaced; a move to another file system throws.
void Rename(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (ec) Fail("Can not rename", from, ec);
}

}  // namespace platform::Files
