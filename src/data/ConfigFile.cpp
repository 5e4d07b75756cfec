/*
 * Reads a file into memory under a size limit, reporting the outcome as a status, and finds
 * members of parsed JSON by dotted path.
 */
#include "data/ConfigFile.h"

#include <fstream>
#include <system_error>

namespace game {

ConfigFile::Text ConfigFile::Read(const std::filesystem::path& file, std::size_t maxBytes) {
  Text out;
  std::error_code ec;
  // Some platforms let a stream open a directory, so it is ruled out first and reported as
  // Missing.
  if (std::filesystem::is_directory(file, ec)) return out;
  std::ifstream in(file, std::ios::binary);
  if (!in) return out;
  // Read at most one byte past the limit: enough to tell a file that is too large without holding it.
  std::string text;
  char buffer[8192];
  while (in && text.size() <= maxBytes) {
    in.read(buffer, sizeof buffer);
    // The last read usually comes up short and ends the loop; gcount still tells how many bytes it
    // delivered.
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
  }
  if (text.size() > maxBytes) {
    out.status = Status::TooLarge;
    return out;
  }
  // The mark is removed after the size check, so its three bytes count towards the limit.
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  out.status = Status::Ok;
  out.text = std::move(text);
  return out;
}

std::optional<std::string> ConfigFile::ReadText(const std::filesystem::path& file, std::size_t maxBytes) {
  Text read = Read(file, maxBytes);
  if (read.status != Status::Ok) return std::nullopt;
  return std::move(read.text);
}

void ConfigFile::Report(base::LogLevel level, std::string_view format, const std::filesystem::path& file) {
  base::Log::Write(level, format, {file.string()});
}

namespace config_detail {

// Takes one name per round: "fader.shownColor" finds "fader" in the root, then "shownColor" inside
// it. A name that itself contains a dot can not be reached.
const Json* FindPath(const Json& root, std::string_view path) {
  const Json* at = &root;
  while (true) {
    if (!at->is_object()) return nullptr;
    const std::size_t dot = path.find('.');
    const std::string_view name = path.substr(0, dot);
    auto it = at->find(std::string(name));
    if (it == at->end()) return nullptr;
    if (dot == std::string_view::npos) return &*it;
    at = &*it;
    path.remove_prefix(dot + 1);
  }
}

}  // namespace config_detail
}  // namespace game
