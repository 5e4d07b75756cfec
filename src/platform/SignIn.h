#pragma once
// The platform's games sign-in, in its two shapes:
//   IGamesSignIn     silent and interactive sign-in answered with a status, then the player's id
//                    (the Android games service);
//   ILocalGamesUser  the device's local games user, which may be absent, signed in with a success
//                    flag (as on iOS);
//   IIdentityTokens  proof of the signed-in player for the game's own services (access tokens from
//                    tessel-server, opaque here);
//   ITesselAccount   the Tessel account's own actions: link codes that carry a player to another
//                    device, signing out, deleting the account.
// Answers arrive later, on the main thread, never inside the call that asked.
//
//   signIn->SignInSilently([](platform::SignInStatus s) { if (s == platform::SignInStatus::Success) ... });
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// RateLimited: the server asked to wait (too many tries from here); the others as the platforms have them.
enum class SignInStatus { Success, SignInRequired, Canceled, NetworkError, InternalError, RateLimited };

inline const char* SignInStatusName(SignInStatus status) {
  switch (status) {
    case SignInStatus::Success: return "Success";
    case SignInStatus::SignInRequired: return "SignInRequired";
    case SignInStatus::Canceled: return "Canceled";
    case SignInStatus::NetworkError: return "NetworkError";
    case SignInStatus::InternalError: return "InternalError";
    case SignInStatus::RateLimited: return "RateLimited";
  }
  return "Unknown";
}

// The status of that name, or nothing.
inline std::optional<SignInStatus> ParseSignInStatus(std::string_view name) {
  for (SignInStatus s : {SignInStatus::Success, SignInStatus::SignInRequired, SignInStatus::Canceled,
                         SignInStatus::NetworkError, SignInStatus::InternalError, SignInStatus::RateLimited}) {
    if (name == SignInStatusName(s)) return s;
  }
  return std::nullopt;
}

class IGamesSignIn {
 public:
  using Callback = std::function<void(SignInStatus)>;
  virtual ~IGamesSignIn() = default;
  // Signs in without showing anything; succeeds only for a player who signed in on this device before.
  virtual void SignInSilently(Callback callback) = 0;
  // The sign-in the player asked for (a settings button).
  virtual void SignInInteractively(Callback callback) = 0;
  // The signed-in player's id; empty while nobody is signed in.
  virtual std::string PlayerId() const = 0;
  // What the sign-in notices call the service.
  virtual std::string ServiceName() const { return "Google Play Services"; }
};

class ILocalGamesUser {
 public:
  virtual ~ILocalGamesUser() = default;
  // Whether the device has a local games user at all.
  virtual bool HasLocalUser() const = 0;
  virtual void Authenticate(std::function<void(bool success)> callback) = 0;
  // The local user's id; empty until authenticated.
  virtual std::string LocalUserId() const = 0;
};

class IIdentityTokens {
 public:
  virtual ~IIdentityTokens() = default;
  using TokenCallback = std::function<void(std::string token)>;
  // The token at hand for the player, or empty when there is none that is still current (nobody signed
  // in as them here, or it ran out: a new one is then on its way).
  virtual std::string IdentityToken(std::string_view playerId) = 0;
  // A current token for the player, fetched first when the one at hand is missing or close to its
  // end; empty when this device cannot prove that player.
  virtual void FreshIdentityToken(std::string_view playerId, TokenCallback callback) {
    callback(IdentityToken(playerId));
  }
  // A service refused the token (expired or revoked): the next ask fetches another.
  virtual void TokenRefused(std::string_view token) { (void)token; }
};

class ITesselAccount {
 public:
  using Callback = std::function<void(SignInStatus)>;
  virtual ~ITesselAccount() = default;
  struct LinkCode {
    std::string code;               // empty when none could be had
    std::int64_t validSeconds = 0;  // from when it was issued
    // Why there is no code: SignInRequired (not signed in), NetworkError (offline, server down),
    // RateLimited (asked too often), InternalError (an answer that made no sense).
    SignInStatus status = SignInStatus::InternalError;
  };
  // A one-time code (8 characters, valid for minutes) another device enters to become a device of this
  // player.
  virtual void RequestLinkCode(std::function<void(LinkCode code)> callback) = 0;
  // This device becomes a device of the code's player (signed in as them on success; the player this
  // device was before is signed out here).
  virtual void RedeemLinkCode(std::string code, Callback callback) = 0;
  // Forgets this device's secret here and on the server; other devices of the player stay signed in.
  virtual void SignOut(Callback callback) = 0;
  // Erases the player on the server (their cloud record, reports, every device) and signs out here.
  virtual void DeleteAccount(Callback callback) = 0;
};

}  // namespace platform
