/*
 * Holds integer and string settings in a map that is read from a JSON file once, at construction.
 * Getters and setters touch only the map; a real change marks it dirty, and Flush, which the
 * destructor also calls, writes the whole map back. A file that could not be read is moved aside
 * before the first write, so its contents are not overwritten.
 */
#include "platform/Preferences.h"

#include <chrono>
#include <climits>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "base/JsonDepth.h"
#include "base/Log.h"
#include "platform/Files.h"

namespace platform {

FilePreferences::FilePreferences(std::filesystem::path file) : _file(std::move(file)) { Read(); }

FilePreferences::~FilePreferences() { Flush(); }

std::unique_ptr<FilePreferences> FilePreferences::InDataRoot() {
  return std::make_unique<FilePreferences>(Files::DataRoot() / kFileName);
}

// A missing file just means an empty store. Any exception discards the entries read so far, so the
// map never holds half a file. Entries skipped here do not mark the store dirty: the file keeps
// them until some change causes a rewrite.
void FilePreferences::Read() {
  if (!Files::Exists(_file)) return;
  try {
    const std::string text = Files::ReadText(_file);
    // This runs before parse, so a text that fails the check never reaches the parser.
    if (!base::JsonDepthWithin(text)) throw std::runtime_error("the store nests too deeply");
    auto json = nlohmann::json::parse(text);
    if (!json.is_object()) throw std::runtime_error("the store is not a JSON object");
    for (auto& [key, value] : json.items()) {
      // The parser holds 7 as unsigned and -7 as signed, and this test accepts both, so each is
      // compared in its own type: 2147483647 fits, 2147483648 does not.
      if (value.is_number_integer()) {
        // get<int>() would wrap 4294967297 to 1; a value we could not have written keeps the default.
        const bool fits = value.is_number_unsigned()
                              ? value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX)
                              : value.get<std::int64_t>() >= INT_MIN && value.get<std::int64_t>() <= INT_MAX;
        if (fits) {
          _values[key] = value.get<int>();
        } else {
          base::Log::Warning("[Prefs] {0} is out of range, ignored", key);
        }
      } else if (value.is_string()) {
        _values[key] = value.get<std::string>();
      }
      // Anything else cannot have been written by us; drop it.
    }
  } catch (const std::exception& e) {
    _values.clear();
    _unreadable = true;
    base::Log::Warning("[Prefs] Can not read {0}, starting empty: {1}", _file.string(), e.what());
  }
}

// A key stored as a string gives the default; "5" is not converted to 5.
int FilePreferences::GetInt(const std::string& key, int defaultValue) const {
  auto it = _values.find(key);
  if (it == _values.end()) return defaultValue;
  if (const int* v = std::get_if<int>(&it->second)) return *v;
  return defaultValue;
}

// Writing the same value again leaves the store clean and saves a file write. The type counts as
// well: replacing the string "5" with the integer 5 is a change.
void FilePreferences::SetInt(const std::string& key, int value) {
  auto it = _values.find(key);
  if (it != _values.end() && it->second == std::variant<int, std::string>(value)) return;
  _values[key] = value;
  _dirty = true;
}

std::string FilePreferences::GetString(const std::string& key, const std::string& defaultValue) const {
  auto it = _values.find(key);
  if (it == _values.end()) return defaultValue;
  if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
  return defaultValue;
}

void FilePreferences::SetString(const std::string& key, const std::string& value) {
  auto it = _values.find(key);
  if (it != _values.end() && it->second == std::variant<int, std::string>(value)) return;
  _values[key] = value;
  _dirty = true;
}

// True for either type, so GetInt can still return its default for a key that exists.
bool FilePreferences::HasKey(const std::string& key) const { return _values.count(key) > 0; }

void FilePreferences::DeleteKey(const std::string& key) {
  if (_values.erase(key) > 0) _dirty = true;
}

// Tells Flush whether it may write. On false, _unreadable and _dirty both stay set, so a later
// Flush tries the move again.
bool FilePreferences::KeepUnreadable() {
  if (!_unreadable) return true;
  if (!Files::Exists(_file)) {
    _unreadable = false;
    return true;
  }
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  const std::string stem = "." + _file.filename().string() + ".unreadable-" + std::to_string(now);
  std::filesystem::path backup = _file.parent_path() / stem;
  // Two backups can fall within the same second, so a number is added until the name is free:
  // stem, then stem-1, then stem-2.
  for (int n = 1; Files::Exists(backup); ++n) backup = _file.parent_path() / (stem + "-" + std::to_string(n));
  try {
    Files::Rename(_file, backup);
  } catch (const std::exception& e) {
    // Better to keep the old bytes and lose these changes than the other way round.
    base::Log::Warning("[Prefs] Can not keep the unreadable {0}, not writing over it: {1}", _file.string(), e.what());
    return false;
  }
  base::Log::Warning("[Prefs] Kept the unreadable {0} as {1}", _file.filename().string(), backup.filename().string());
  _unreadable = false;
  _keptAside = backup;
  return true;
}

void FilePreferences::Flush() {
  if (!_dirty) return;
  if (!KeepUnreadable()) return;
  try {
    nlohmann::json json = nlohmann::json::object();
    for (const auto& entry : _values) {
      // Not a structured binding: clang does not let a lambda capture one.
      const std::string& key = entry.first;
      // Each value is written with its own JSON type, which is how Read tells integers from
      // strings.
      std::visit([&](const auto& v) { json[key] = v; }, entry.second);
    }
    // A bare file name has an empty parent path, and then there is no folder to create.
    if (!_file.parent_path().empty()) Files::CreateFolders(_file.parent_path());
    Files::WriteAtomic(_file, json.dump());
    // Cleared only after the write succeeded, so a failed one is tried again at the next Flush.
    _dirty = false;
  } catch (const std::exception& e) {
    base::Log::Warning("[Prefs] Can not write {0}: {1}", _file.string(), e.what());
  }
}

}  // namespace platform
