#pragma once
// The games sign-in on machines without a games service: answers after a delay with the configured
// outcome and signs in as a local player whose id is made once and kept in the preferences store.
// It stands in for both shapes of the service.
//
//   platform::LocalSignIn signIn(prefs, config, schedule);   // schedule(seconds, work) runs work later
//
// Silent sign-in succeeds by default only when a local player id exists already (someone signed in
// interactively before), as the real service does; a configured silent result overrides that. Each
// request is logged. Without a scheduler answers come inside the call.
//
// It also plays the identity provider: with a signing seed configured (a development setting; the
// real provider keeps its key to itself) it issues Ed25519 identity tokens for the player this device
// signed in as, renewed before they expire.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "records/IdentityToken.h"
#include "platform/Preferences.h"
#include "platform/SignIn.h"

namespace platform {

class LocalSignIn final : public IGamesSignIn, public ILocalGamesUser, public IIdentityTokens {
 public:
  static constexpr const char* kPlayerIdKey = "LocalSignIn_PlayerId";

  struct Config {
    std::optional<SignInStatus> silentResult;  // none: success only for a known player
    SignInStatus interactiveResult = SignInStatus::Success;
    bool hasLocalUser = true;
    bool localUserSucceeds = true;
    double delaySeconds = 0.5;
    // 64 hex digits of the token key pair's seed; empty: no tokens.
    std::string tokenSeedHex;
    std::int64_t tokenLifetimeSeconds = 3600;
  };
  using Scheduler = std::function<void(double seconds, std::function<void()> work)>;

  LocalSignIn(IPreferences& preferences, Config config, Scheduler schedule = {});

  void SignInSilently(Callback callback) override;
  void SignInInteractively(Callback callback) override;
  std::string PlayerId() const override { return _signedIn ? StoredId() : std::string(); }

  bool HasLocalUser() const override { return _config.hasLocalUser; }
  void Authenticate(std::function<void(bool success)> callback) override;
  std::string LocalUserId() const override { return _signedIn ? StoredId() : std::string(); }

  // Tokens only for the stored player: signing in on this device once is what proves the id.
  std::string IdentityToken(std::string_view playerId) override;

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
  std::optional<IdentityKeys> _keys;
  std::string _token;
  std::int64_t _tokenExpires = 0;
  // Answers still scheduled when the stand-in goes away find this expired and do nothing.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace platform
