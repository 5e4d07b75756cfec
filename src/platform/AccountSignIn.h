#pragma once
// The sign-in of the desktop and browser games: a Tessel account on tessel-server, which has no games
// service of a platform to lean on. The interactive sign-in creates a device account (nothing to type:
// the server answers a player id and a device secret, kept in the preferences); the silent sign-in,
// and every later need of a token, exchanges the secret for a short-lived access token. Tokens are
// opaque here and renewed before they run out, or again when a service refused one, so the player
// never sees them expire. A device secret the server no longer knows (signed out or deleted from
// another device) is forgotten: this device is then signed out.
//
//   platform::AccountSignIn account(prefs, &web, {.baseUrl = "https://...", .installId = id});
//   account.SignInInteractively([](platform::SignInStatus s) { ... account.PlayerId() ... });
//   account.FreshIdentityToken(id, [](std::string token) { ... "Authorization: Bearer " + token ... });
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Preferences.h"
#include "platform/SignIn.h"
#include "platform/Web.h"

namespace platform {

class AccountSignIn final : public IGamesSignIn, public ILocalGamesUser, public IIdentityTokens, public ITesselAccount {
 public:
  using Callback = IGamesSignIn::Callback;
  static constexpr const char* kSecretKey = "TesselAccount_DeviceSecret";
  static constexpr const char* kPlayerIdKey = "TesselAccount_PlayerId";

  struct Config {
    std::string baseUrl;    // the server, without a trailing "/"; empty: every sign-in fails
    std::string installId;  // sent along, so the server joins this install's earlier reports
    double timeoutSeconds = 10;
    // A token this close to its end is renewed before use.
    std::int64_t renewSeconds = 120;
  };
  using Clock = std::function<std::int64_t()>;  // Unix seconds
  // Runs work soon on the main thread (answers that need no request are not given inside the call).
  using Defer = std::function<void(std::function<void()> work)>;

  AccountSignIn(IPreferences& preferences, IWeb* web, Config config, Defer defer = {}, Clock now = {});
  ~AccountSignIn() override;

  void SignInSilently(Callback callback) override;
  void SignInInteractively(Callback callback) override;
  std::string PlayerId() const override { return _signedIn ? StoredId() : std::string(); }
  std::string ServiceName() const override { return "Tessel account"; }

  bool HasLocalUser() const override { return true; }
  void Authenticate(std::function<void(bool success)> callback) override;
  std::string LocalUserId() const override { return PlayerId(); }

  std::string IdentityToken(std::string_view playerId) override;
  // Answers inside the call when the token at hand is good for a while yet.
  void FreshIdentityToken(std::string_view playerId, TokenCallback callback) override;
  void TokenRefused(std::string_view token) override;

  void RequestLinkCode(std::function<void(LinkCode code)> callback) override;
  void RedeemLinkCode(std::string code, Callback callback) override;
  void SignOut(Callback callback) override;
  void DeleteAccount(Callback callback) override;

  // Whether this device holds a device secret (signed in before, not signed out since).
  bool HasAccount() const;
  int Exchanges() const { return _exchanges; }

 private:
  using Answer = std::function<void(const WebResponse& response)>;
  void Post(const std::string& path, std::string body, const std::string& token, Answer answer);
  // Exchanges the secret for a token; everyone who asks meanwhile waits for the same answer.
  void Exchange(Callback callback);
  // Keeps what a create, exchange or link answered; the status it means.
  SignInStatus Accept(const WebResponse& response, bool withSecret);
  void Forget();
  void Later(std::function<void()> work);
  std::string StoredId() const;
  bool Current() const;
  // Runs `work` with a current token (fetched first if need be); empty token when none can be had.
  void WithToken(std::function<void(const std::string&)> work);

  IPreferences& _preferences;
  IWeb* _web;
  Config _config;
  Defer _defer;
  Clock _now;
  bool _signedIn = false;
  std::string _token;
  std::int64_t _tokenExpires = 0;
  std::vector<Callback> _waiting;  // callers of the exchange in flight
  bool _exchanging = false;
  int _exchanges = 0;
  // Answers still in flight when the sign-in goes away find this expired and do nothing.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace platform
