#pragma once
// The platform's games sign-in, in its two shapes:
//   IGamesSignIn     silent and interactive sign-in answered with a status, then the player's id
//                    (the Android games service);
//   ILocalGamesUser  the device's local games user, which may be absent, signed in with a success
//                    flag (as on iOS);
//   IIdentityTokens  signed proof of the signed-in player for the game's own services.
// Answers arrive later, on the main thread, never inside the call that asked.
//
//   signIn->SignInSilently([](platform::SignInStatus s) { if (s == platform::SignInStatus::Success) ... });
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class SignInStatus { Success, SignInRequired, Canceled, NetworkError, InternalError };

inline const char* SignInStatusName(SignInStatus status) {
  switch (status) {
    case SignInStatus::Success: return "Success";
    case SignInStatus::SignInRequired: return "SignInRequired";
    case SignInStatus::Canceled: return "Canceled";
    case SignInStatus::NetworkError: return "NetworkError";
    case SignInStatus::InternalError: return "InternalError";
  }
  return "Unknown";
}

// The status of that name, or nothing.
inline std::optional<SignInStatus> ParseSignInStatus(std::string_view name) {
  for (SignInStatus s : {SignInStatus::Success, SignInStatus::SignInRequired, SignInStatus::Canceled,
                         SignInStatus::NetworkError, SignInStatus::InternalError}) {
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
  // A current identity token for the player (see IdentityToken.h), or empty when this device cannot
  // prove that player: nobody signed in as them here, or the provider has no signing key.
  virtual std::string IdentityToken(std::string_view playerId) = 0;
};

}  // namespace platform
