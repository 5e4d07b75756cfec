#pragma once
// The operator's remote-config document: a JSON object of key -> value, each value either JSON text
// or the JSON itself. It is checked with the game's own readers for every key the game knows, so a
// value the game could not read is refused here; a refused reload keeps the document served before.
// Served as key -> JSON text.
//
//   server::RemoteConfigDocument doc("remote_config.json");
//   if (!doc.Reload(&errors)) ...;   // at start: refuse to run
//   doc.ReloadIfChanged();           // per request: picks up an edited file (checked once a second)
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace server {

class RemoteConfigDocument {
 public:
  // Empty path: no document; the service answers an empty object.
  explicit RemoteConfigDocument(std::filesystem::path file = {});

  // The problems of a document's text (empty: it may be served); `served` gets the served form.
  static std::vector<std::string> Check(std::string_view text, std::string* served = nullptr);

  bool Reload(std::vector<std::string>* errors = nullptr);
  void ReloadIfChanged();
  std::string Body() const;
  const std::filesystem::path& File() const { return _file; }

 private:
  std::filesystem::path _file;
  mutable std::mutex _mutex;
  std::string _body = "{}";
  std::filesystem::file_time_type _loadedTime{};
  std::chrono::steady_clock::time_point _lastCheck{};
};

}  // namespace server
