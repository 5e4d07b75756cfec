/*
 * Holds a map of remote settings that GetString reads. The constructor fills it from the cache
 * file, and FetchAndActivate replaces it when the server answers with a usable document. Both ways
 * go through ParseDocument, so cached and fetched values get the same form. A failed read or fetch
 * leaves the active map as it was.
 */
#include "platform/desktop/ServerRemoteConfig.h"

#include <nlohmann/json.hpp>

#include "base/Log.h"
#include "platform/Files.h"

namespace platform {

ServerRemoteConfig::ServerRemoteConfig(IWeb& web, std::string url, std::filesystem::path cacheFile)
    : _web(web), _url(std::move(url)), _cacheFile(std::move(cacheFile)) {
  if (_cacheFile.empty() || !Files::Exists(_cacheFile)) return;
  try {
    if (auto cached = ParseDocument(Files::ReadText(_cacheFile))) {
      _active = std::move(*cached);
    } else {
      base::Log::Warning("[RemoteConfig] Cached values in {0} unreadable; none active", _cacheFile.string());
    }
  } catch (const std::exception& e) {
    base::Log::Warning("[RemoteConfig] Cannot read {0}: {1}", _cacheFile.string(), e.what());
  }
}

std::optional<std::map<std::string, std::string>> ServerRemoteConfig::ParseDocument(std::string_view text) {
  // With exceptions switched off, broken JSON comes back as a discarded value, which the next line
  // turns into an empty result.
  auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  std::map<std::string, std::string> values;
  for (auto it = json.begin(); it != json.end(); ++it) {
    // For {"level": 15, "name": "cat"} this stores 15 and cat as texts, the second without its
    // quotes.
    values[it.key()] = it->is_string() ? it->get<std::string>() : it->dump();
  }
  return values;
}

void ServerRemoteConfig::FetchAndActivate(std::function<void()> done) {
  if (!IsHttpUrl(_url)) {
    base::Log::Warning("[RemoteConfig] No remote-config address; the cached values stay");
    // Still later, never inside the call.
    _web.Send(WebRequest::Get(_url), [done = std::move(done)](const WebResponse&) {
      if (done) done();
    });
    return;
  }
  _web.Send(WebRequest::Get(_url, 10.0), [this, done = std::move(done)](const WebResponse& response) {
    if (response.status == 200) {
      if (auto values = ParseDocument(response.body)) {
        // The whole map is replaced, so a key absent from the new document is gone. This comes
        // before the file write, so the new values count even if caching fails.
        _active = std::move(*values);
        try {
          if (!_cacheFile.empty()) {
            Files::CreateFolders(_cacheFile.parent_path());
            Files::WriteAtomic(_cacheFile, response.body);
          }
        } catch (const std::exception& e) {
          base::Log::Warning("[RemoteConfig] Cannot cache the values: {0}", e.what());
        }
        base::Log::Info("[RemoteConfig] Fetched {0} keys", _active.size());
      } else {
        base::Log::Warning("[RemoteConfig] The fetched document is not a JSON object; the cached values stay");
      }
    } else {
      base::Log::Warning("[RemoteConfig] Fetch failed: {0} {1}", response.status, response.error);
    }
    // Reached after success and failure alike, so the caller can go on in either case.
    if (done) done();
  });
}

std::string ServerRemoteConfig::GetString(const std::string& key) const {
  const auto it = _active.find(key);
  // A missing key and a stored empty text look the same to the caller.
  return it == _active.end() ? std::string() : it->second;
}

}  // namespace platform
