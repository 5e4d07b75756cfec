/*
 * Loads a JSON file, checks it value by value and publishes the result as one string that other
 * threads can fetch. Reload passes the file's text to Check and replaces the body only when no
 * problem comes back. ReloadIfChanged is the cheap gate in front of it, comparing write times. The
 * mutex guards the body, the loaded time and the last check, and is not held while Reload reads
 * and parses.
 */
#include "server/RemoteConfigDocument.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/Log.h"
#include "records/RemoteConfigKeys.h"

namespace server {

RemoteConfigDocument::RemoteConfigDocument(std::filesystem::path file) : _file(std::move(file)) {}

std::vector<std::string> RemoteConfigDocument::Check(std::string_view text, std::string* served) {
  std::vector<std::string> problems;
  const auto document = nlohmann::ordered_json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return {"the document is not a JSON object"};
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (auto it = document.begin(); it != document.end(); ++it) {
    // A JSON string is taken as its content and anything else as its JSON text, so 5 and "5" are
    // both served as "5".
    const std::string value = it->is_string() ? it->get<std::string>() : it->dump();
    const std::string problem = game::CheckRemoteValue(it.key(), value);
    // This matches the checker's exact wording; if that text changes, unknown keys become refusals
    // instead of warnings.
    if (problem == "unknown key") {
      base::Log::Warning("[Server] Remote config: key '{0}' is not one the game reads; served as it is", it.key());
    } else if (!problem.empty()) {
      problems.push_back(it.key() + ": " + problem);
    }
    out[it.key()] = value;
  }
  if (served && problems.empty()) *served = out.dump();
  return problems;
}

bool RemoteConfigDocument::Reload(std::vector<std::string>* errors) {
  if (_file.empty()) return true;
  std::error_code error;
  // Taken before the read, so an edit made during it leaves a newer time on the file and is picked
  // up by a later check.
  const auto time = std::filesystem::last_write_time(_file, error);
  std::ifstream in(_file);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> problems;
  std::string served;
  if (!in || error) {
    problems.push_back("cannot read " + _file.string());
  } else {
    problems = Check(text.str(), &served);
  }
  std::lock_guard lock(_mutex);
  // Also a failed file is not read again until it changes.
  _loadedTime = time;
  if (!problems.empty()) {
    for (const auto& p : problems) base::Log::Error("[Server] Remote config {0} refused: {1}", _file.string(), p);
    if (errors) *errors = problems;
    return false;
  }
  _body = std::move(served);
  base::Log::Info("[Server] Remote config loaded from {0}", _file.string());
  return true;
}

void RemoteConfigDocument::ReloadIfChanged() {
  if (_file.empty()) return;
  {
    std::lock_guard lock(_mutex);
    const auto now = std::chrono::steady_clock::now();
    if (now - _lastCheck < std::chrono::seconds(1)) return;
    _lastCheck = now;
    std::error_code error;
    const auto time = std::filesystem::last_write_time(_file, error);
    if (error || time == _loadedTime) return;
  }
  // Called after the block above has released the mutex, because Reload locks it again and
  // std::mutex is not recursive.
  Reload();
}

std::string RemoteConfigDocument::Body() const {
  std::lock_guard lock(_mutex);
  return _body;
}

}  // namespace server
