#pragma once
// The remote-config service: fetch-and-activate the newest values, then read a key's value as text.
// Values activated by an earlier fetch stay readable (also after a restart) until a fetch replaces them.
//
//   remoteConfig->FetchAndActivate([] { auto text = remoteConfig->GetString("rate_config"); });
#include <functional>
#include <string>

namespace platform {

class IRemoteConfig {
 public:
  virtual ~IRemoteConfig() = default;
  // `done` runs once on the main thread when the fetch has ended, whether it worked or not.
  virtual void FetchAndActivate(std::function<void()> done) = 0;
  // The activated value of the key; an absent key reads as empty text.
  virtual std::string GetString(const std::string& key) const = 0;
};

}  // namespace platform
