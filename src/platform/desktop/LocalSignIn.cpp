/*
 * Simulates a games sign-in whose outcome is settled when the request is made and delivered later
 * through Answer. A successful answer first makes sure a player id is stored, then marks the
 * player signed in, then runs the callback, so the callback can already read the id. The stored id
 * is also what lets a later silent request succeed by default.
 */
#include "platform/desktop/LocalSignIn.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "base/Log.h"

namespace platform {
namespace {

// Twelve random bytes become 24 hex digits, so an id is "local-" plus 24 characters. The %02x
// keeps leading zeros: byte 7 gives "07".
std::string NewPlayerId() {
  std::random_device rd;
  std::uniform_int_distribution<unsigned> byte(0, 255);
  std::string id = "local-";
  for (int i = 0; i < 12; ++i) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", byte(rd));
    id += hex;
  }
  return id;
}

}  // namespace

LocalSignIn::LocalSignIn(IPreferences& preferences, Config config, Scheduler schedule)
    : _preferences(preferences), _config(config), _schedule(std::move(schedule)) {}

void LocalSignIn::SignedIn() {
  EnsureId();
  _signedIn = true;
}

std::string LocalSignIn::StoredId() const { return _preferences.GetString(kPlayerIdKey); }

// Reuses the stored id if there is one. A new id is flushed at once instead of waiting for the
// store's next flush.
std::string LocalSignIn::EnsureId() {
  std::string id = StoredId();
  if (id.empty()) {
    id = NewPlayerId();
    _preferences.SetString(kPlayerIdKey, id);
    _preferences.Flush();
  }
  return id;
}

void LocalSignIn::Answer(std::function<void()> work) {
  if (!_schedule) {
    work();
    return;
  }
  // The work captures this, so it may run only while _alive exists. The task holds a weak_ptr
  // because a shared_ptr copy would itself keep the flag from expiring.
  _schedule(_config.delaySeconds, [alive = std::weak_ptr<bool>(_alive), work = std::move(work)] {
    if (!alive.expired()) work();
  });
}

void LocalSignIn::SignInSilently(Callback callback) {
  ++_requests;
  base::Log::Info("[SignIn] Silent sign-in requested");
  SignInStatus status =
      _config.silentResult.value_or(StoredId().empty() ? SignInStatus::SignInRequired : SignInStatus::Success);
  Answer([this, status, callback = std::move(callback)] {
    if (status == SignInStatus::Success) SignedIn();
    if (callback) callback(status);
  });
}

void LocalSignIn::SignInInteractively(Callback callback) {
  ++_requests;
  base::Log::Info("[SignIn] Interactive sign-in requested");
  SignInStatus status = _config.interactiveResult;
  Answer([this, status, callback = std::move(callback)] {
    if (status == SignInStatus::Success) SignedIn();
    if (callback) callback(status);
  });
}

// Succeeds only if a local user exists and is set to succeed. Both are read now, so changing
// Settings() before the answer arrives has no effect on it.
void LocalSignIn::Authenticate(std::function<void(bool success)> callback) {
  ++_requests;
  base::Log::Info("[SignIn] Local user sign-in requested");
  const bool success = _config.hasLocalUser && _config.localUserSucceeds;
  Answer([this, success, callback = std::move(callback)] {
    if (success) SignedIn();
    if (callback) callback(success);
  });
}

}  // namespace platform
