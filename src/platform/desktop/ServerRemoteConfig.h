#pragma once
// Remote config from tessel-server: GET <base>/remote_config answers one JSON object of key -> JSON
// text. A good answer becomes the active values and is cached in a file; a start without network reads
// the cache, so the values of the last good fetch stay in force.
//
//   platform::ServerRemoteConfig config(web, baseUrl + "/remote_config", dataRoot / "remote_config.json");
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/RemoteConfig.h"
#include "platform/Web.h"

namespace platform {

class ServerRemoteConfig final : public IRemoteConfig {
 public:
  ServerRemoteConfig(IWeb& web, std::string url, std::filesystem::path cacheFile);

  void FetchAndActivate(std::function<void()> done) override;
  std::string GetString(const std::string& key) const override;

  // Key -> text of a document: text values as they are, other JSON values as their JSON text.
  // Nothing when the text is not a JSON object.
  static std::optional<std::map<std::string, std::string>> ParseDocument(std::string_view text);

 private:
  IWeb& _web;
  std::string _url;
  std::filesystem::path _cacheFile;
  std::map<std::string, std::string> _active;
};

}  // namespace platform
