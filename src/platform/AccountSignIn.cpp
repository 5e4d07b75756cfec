/*
 * Trades a stored device secret for short-lived access tokens and runs the account requests that
 * need one. Every request leaves through Post, and the replies to create, exchange and link pass
 * through Accept, the one place that stores a token. Link codes, sign-out and deletion start in
 * WithToken, which reaches Exchange through FreshIdentityToken when the token at hand is missing
 * or near its end. Callers arriving during an exchange queue in _waiting and share its result.
 * Some paths answer inside the call, so a caller's own state must be ready before it asks.
 */
#include "platform/AccountSignIn.h"

#include <chrono>

#include <nlohmann/json.hpp>

#include "base/JsonDepth.h"
#include "base/Log.h"

namespace platform {
namespace {

// The server's errorCode for a device secret it does not know (signed out, account deleted).
constexpr int kUnknownDevice = 11;

std::int64_t SystemSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The answer's JSON object, or an empty one for anything else (not JSON, nested too deeply).
nlohmann::json Body(const WebResponse& response) {
  // Depth is checked first, so an over-nested body is never built into a JSON tree.
  if (!base::JsonDepthWithin(response.body)) return nlohmann::json::object();
  // With exceptions off, malformed text gives a discarded value, which fails is_object() and
  // becomes the empty object.
  nlohmann::json json = nlohmann::json::parse(response.body, nullptr, false);
  return json.is_object() ? json : nlohmann::json::object();
}

// A missing member and one of another type both give "", so callers need only test for empty;
// get<std::string> on a number would throw.
std::string TextOf(const nlohmann::json& object, const char* name) {
  const auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Expects a status other than 200. Status 0 and server errors such as 503 both become
// NetworkError, while an unlisted one such as 404 falls through to InternalError.
SignInStatus Failure(const WebResponse& response) {
  if (response.status == 429) return SignInStatus::RateLimited;
  if (response.status == 0 || response.status >= 500) return SignInStatus::NetworkError;
  if (response.status == 401) return SignInStatus::SignInRequired;
  return SignInStatus::InternalError;
}

}  // namespace

AccountSignIn::AccountSignIn(IPreferences& preferences, IWeb* web, Config config, Defer defer, Clock now)
    : _preferences(preferences),
      _web(web),
      _config(std::move(config)),
      _defer(std::move(defer)),
      _now(now ? std::move(now) : Clock(&SystemSeconds)) {}

AccountSignIn::~AccountSignIn() = default;

std::string AccountSignIn::StoredId() const { return _preferences.GetString(kPlayerIdKey); }

bool AccountSignIn::HasAccount() const { return !_preferences.GetString(kSecretKey).empty() && !StoredId().empty(); }

// The end is exclusive: a token expiring at 4600 is current at 4599 and no longer at 4600.
bool AccountSignIn::Current() const { return !_token.empty() && _now() < _tokenExpires; }

void AccountSignIn::Later(std::function<void()> work) {
  if (!_defer) {
    work();
    return;
  }
  // The work may capture this, so it runs only while _alive still exists; the weak pointer does
  // not prolong that.
  _defer([alive = std::weak_ptr<bool>(_alive), work = std::move(work)] {
    if (!alive.expired()) work();
  });
}

void AccountSignIn::Forget() {
  _preferences.DeleteKey(kSecretKey);
  _preferences.DeleteKey(kPlayerIdKey);
  _preferences.Flush();
  _signedIn = false;
  _token.clear();
  _tokenExpires = 0;
}

void AccountSignIn::Post(const std::string& path, std::string body, const std::string& token, Answer answer) {
  if (!_web || _config.baseUrl.empty()) {
    Later([answer = std::move(answer)] {
      WebResponse none;
      none.error = "no account server";
      answer(none);
    });
    return;
  }
  auto request = WebRequest::Post(_config.baseUrl + path, std::move(body), _config.timeoutSeconds);
  request.headers.emplace_back("Content-Type", "application/json");
  if (!token.empty()) request.headers.emplace_back("Authorization", "Bearer " + token);
  // The request can outlive this object, and the answers passed in use this, hence the same _alive
  // check as in Later.
  _web->Send(std::move(request),
             [alive = std::weak_ptr<bool>(_alive), answer = std::move(answer)](const WebResponse& r) {
               if (!alive.expired()) answer(r);
             });
}

// withSecret is true for create and link, which replace the stored account, and false for an
// exchange, which must match it. Every check precedes the first write, so a rejected reply leaves
// the preferences and the held token as they were.
SignInStatus AccountSignIn::Accept(const WebResponse& response, bool withSecret) {
  if (response.status != 200) return Failure(response);
  const nlohmann::json body = Body(response);
  const auto data = body.find("data");
  if (data == body.end() || !data->is_object()) return SignInStatus::InternalError;
  const std::string token = TextOf(*data, "accessToken");
  const std::string player = TextOf(*data, "playerId");
  const auto expiresIn = data->find("expiresIn");
  if (token.empty() || player.empty() || expiresIn == data->end() || !expiresIn->is_number_integer())
    return SignInStatus::InternalError;
  if (withSecret) {
    const std::string secret = TextOf(*data, "deviceSecret");
    if (secret.empty()) return SignInStatus::InternalError;
    _preferences.SetString(kSecretKey, secret);
    _preferences.SetString(kPlayerIdKey, player);
    _preferences.Flush();
  } else if (player != StoredId()) {
    // The stored id is read when the reply arrives. If a link or sign-out changed the account
    // during the exchange, the old player's token is refused here.
    return SignInStatus::InternalError;
  }
  _token = token;
  // With a clock of 1000 and expiresIn 3600 the token ends at 4600; the default renewSeconds of
  // 120 then makes it due for renewal from 4480.
  _tokenExpires = _now() + expiresIn->get<std::int64_t>();
  _signedIn = true;
  return SignInStatus::Success;
}

void AccountSignIn::Exchange(Callback callback) {
  if (callback) _waiting.push_back(std::move(callback));
  if (_exchanging) return;
  if (!HasAccount()) {
    Later([this] {
      auto waiting = std::move(_waiting);
      _waiting.clear();
      for (auto& c : waiting) c(SignInStatus::SignInRequired);
    });
    return;
  }
  // Set before Post, which can answer inside the call when there is no server and no _defer; set
  // afterwards, the flag would stay on and block later exchanges.
  _exchanging = true;
  ++_exchanges;
  nlohmann::json body = {{"deviceSecret", _preferences.GetString(kSecretKey)}};
  if (!_config.installId.empty()) body["installId"] = _config.installId;
  Post("/account/token", body.dump(), {}, [this](const WebResponse& r) {
    // Cleared before the callbacks run, so one that asks again can start a new exchange.
    _exchanging = false;
    const SignInStatus status = Accept(r, false);
    if (status != SignInStatus::Success) {
      if (Body(r).value("errorCode", 0) == kUnknownDevice) {
        base::Log::Info("[SignIn] This device was signed out of its Tessel account");
        // Only this error code drops the secret; after a timeout it stays for another try.
        // Forgetting before the callbacks lets them see HasAccount() as false.
        Forget();
      }
      base::Log::Warning("[SignIn] Token exchange failed: {0}", SignInStatusName(status));
    }
    // The list is moved out first because a callback may call Exchange and append to _waiting
    // during the loop.
    auto waiting = std::move(_waiting);
    _waiting.clear();
    for (auto& c : waiting) c(status);
  });
}

void AccountSignIn::SignInSilently(Callback callback) {
  base::Log::Info("[SignIn] Silent sign-in requested");
  Exchange(std::move(callback));
}

void AccountSignIn::SignInInteractively(Callback callback) {
  base::Log::Info("[SignIn] Interactive sign-in requested");
  // A device that already has an account renews its token instead of creating a second account.
  if (HasAccount()) {
    Exchange(std::move(callback));
    return;
  }
  nlohmann::json body = nlohmann::json::object();
  if (!_config.installId.empty()) body["installId"] = _config.installId;
  Post("/account/create", body.dump(), {}, [this, callback = std::move(callback)](const WebResponse& r) {
    const SignInStatus status = Accept(r, true);
    if (status == SignInStatus::Success) base::Log::Info("[SignIn] Tessel account created");
    if (callback) callback(status);
  });
}

void AccountSignIn::Authenticate(std::function<void(bool success)> callback) {
  SignInInteractively([callback = std::move(callback)](SignInStatus status) {
    if (callback) callback(status == SignInStatus::Success);
  });
}

std::string AccountSignIn::IdentityToken(std::string_view playerId) {
  if (playerId.empty() || playerId != StoredId() || !HasAccount()) return {};
  // Renewal starts in the background while the old token is still handed out: one ending at 4600
  // is returned at 4500, but at 4600 the result is empty unless the exchange answered inside the
  // call.
  if (!Current() || _now() + _config.renewSeconds >= _tokenExpires) Exchange(nullptr);
  return Current() ? _token : std::string();
}

void AccountSignIn::FreshIdentityToken(std::string_view playerId, TokenCallback callback) {
  if (playerId.empty() || playerId != StoredId() || !HasAccount()) {
    callback({});
    return;
  }
  if (Current() && _now() + _config.renewSeconds < _tokenExpires) {
    callback(_token);
    return;
  }
  Exchange([this, callback = std::move(callback)](SignInStatus status) {
    // Current() is checked again because an earlier callback in the queue may have signed out, or
    // the granted lifetime may be zero.
    callback(status == SignInStatus::Success && Current() ? _token : std::string());
  });
}

void AccountSignIn::TokenRefused(std::string_view token) {
  // Comparing with the held token keeps a late refusal of an older one from discarding its
  // replacement. The secret stays, so the next request exchanges it.
  if (!token.empty() && token == _token) {
    _token.clear();
    _tokenExpires = 0;
  }
}

void AccountSignIn::WithToken(std::function<void(const std::string&)> work) {
  if (!HasAccount()) {
    Later([work = std::move(work)] { work({}); });
    return;
  }
  FreshIdentityToken(StoredId(), [work = std::move(work)](std::string token) { work(token); });
}

void AccountSignIn::RequestLinkCode(std::function<void(LinkCode code)> callback) {
  WithToken([this, callback = std::move(callback)](const std::string& token) {
    if (token.empty()) {
      // No token: nobody signed in here, or the exchange failed (offline).
      callback({.status = HasAccount() ? SignInStatus::NetworkError : SignInStatus::SignInRequired});
      return;
    }
    Post("/account/link_code", "{}", token, [callback](const WebResponse& r) {
      LinkCode answer;
      if (r.status != 200) {
        answer.status = Failure(r);
      } else {
        const nlohmann::json body = Body(r);
        const auto data = body.find("data");
        if (data != body.end() && data->is_object()) {
          answer.code = TextOf(*data, "code");
          const auto valid = data->find("expiresIn");
          if (valid != data->end() && valid->is_number_integer()) answer.validSeconds = valid->get<std::int64_t>();
        }
        // A 200 reply without a code counts as a failure, whereas a missing expiresIn just leaves
        // validSeconds at its default.
        answer.status = answer.code.empty() ? SignInStatus::InternalError : SignInStatus::Success;
      }
      if (answer.code.empty()) base::Log::Warning("[SignIn] No link code: {0}", r.status);
      callback(std::move(answer));
    });
  });
}

void AccountSignIn::RedeemLinkCode(std::string code, Callback callback) {
  nlohmann::json body = {{"code", code}};
  if (HasAccount()) body["deviceSecret"] = _preferences.GetString(kSecretKey);
  if (!_config.installId.empty()) body["installId"] = _config.installId;
  Post("/account/link", body.dump(), {}, [this, callback = std::move(callback)](const WebResponse& r) {
    // Success overwrites the stored id and secret with the linked account's; a refused code leaves
    // the present account in place.
    const SignInStatus status = Accept(r, true);
    base::Log::Info("[SignIn] Link code {0}", status == SignInStatus::Success ? "accepted" : "refused");
    if (callback) callback(status);
  });
}

void AccountSignIn::SignOut(Callback callback) {
  WithToken([this, callback = std::move(callback)](const std::string& token) {
    if (token.empty()) {
      // Nothing the server would still honour; forgetting the secret here is the whole sign-out.
      Forget();
      if (callback) callback(SignInStatus::Success);
      return;
    }
    Post("/account/sign_out", "{}", token, [this, callback](const WebResponse& r) {
      // The secret goes either way: kept, it would sign this device in again.
      Forget();
      base::Log::Info("[SignIn] Signed out of the Tessel account");
      // A 401 counts as success, since the server no longer accepts the token. Other failures are
      // reported although the device has already forgotten the account.
      if (callback) callback(r.status == 200 || r.status == 401 ? SignInStatus::Success : Failure(r));
    });
  });
}

void AccountSignIn::DeleteAccount(Callback callback) {
  WithToken([this, callback = std::move(callback)](const std::string& token) {
    if (token.empty()) {
      if (callback) callback(SignInStatus::SignInRequired);
      return;
    }
    Post("/account/delete", "{}", token, [this, callback](const WebResponse& r) {
      // Unlike SignOut, the secret is forgotten only once the server confirms, so a failed
      // deletion can be tried again.
      if (r.status == 200) {
        Forget();
        base::Log::Info("[SignIn] Tessel account deleted");
      }
      if (callback) callback(r.status == 200 ? SignInStatus::Success : Failure(r));
    });
  });
}

}  // namespace platform
