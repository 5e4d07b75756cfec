#pragma once
// The games sign-in on machines without a games service: answers after a delay with the configured
// outcome and signs in as a local player whose id is made once and kept in the preferences store.
// It stands in for both shapes of the service.
//
//   platform::LocalSignIn signIn(prefs, config, schedule);   // schedule(seconds, work) runs work later
//
// Silent sign-in succeeds by default only when a local player id exists already (someone signed in
// interactively before), as the real service does; a configured silent result overrides that. Each
// request is logged. Without a scheduler answers come inside the call. It proves nothing to a server:
// where one is configured the game signs in with a Tessel account instead (AccountSignIn.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Preferences.h"
#include "platform/SignIn.h"

namespace platform {

class LocalSignIn final : public IGamesSignIn, public ILocalGamesUser {
 public:
  static constexpr const char* kPlayerIdKey = "LocalSignIn_PlayerId";

  struct Config {
    std::optional<SignInStatus> silentResult;  // none: success only for a known player
    SignInStatus interactiveResult = SignInStatus::Success;
    bool hasLocalUser = true;
    bool localUserSucceeds = true;
    double delaySeconds = 0.5;
  };
  using Scheduler = std::function<void(double seconds, std::function<void()> work)>;

  LocalSignIn(IPreferences& preferences, Config config, Scheduler schedule = {});

  void SignInSilently(Callback callback) override;
  void SignInInteractively(Callback callback) override;
  std::string PlayerId() const override { return _signedIn ? StoredId() : std::string(); }

  bool HasLocalUser() const override { return _config.hasLocalUser; }
  void Authenticate(std::function<void(bool success)> callback) override;
  std::string LocalUserId() const override { return _signedIn ? StoredId() : std::string(); }

  Config& Settings() { return _config; }
  int Requests() const { return _requests; }

 private:
  std::string StoredId() const;
  std::string EnsureId();
  void Answer(std::function<void()> work);

  void SignedIn();

  IPreferences& _preferences;
  Config _config;
  Scheduler _schedule;
  bool _signedIn = false;
  int _requests = 0;
  // Answers still scheduled when the stand-in goes away find this expired and do nothing.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace platform
