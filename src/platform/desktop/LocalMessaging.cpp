/*
 * Plays push messaging inside the process. Registration and Deliver both end in Post, which runs
 * the work at once or hands it to the scheduler, guarded by a weak pointer to this object's life
 * flag.
 */
#include "platform/desktop/LocalMessaging.h"

#include <random>

namespace platform {
namespace {

std::string NewToken() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device device;
  std::mt19937_64 random(device());
  std::string token = "local:";
  for (int i = 0; i < 64; ++i) token += kHex[random() % 16];
  return token;
}

}  // namespace

LocalMessaging::LocalMessaging(IPreferences& preferences, Scheduler schedule)
    : _preferences(preferences), _schedule(std::move(schedule)) {}

void LocalMessaging::SetAutoInitEnabled(bool enabled) {
  const bool wasEnabled = _autoInit;
  _autoInit = enabled;
  // Only a change from off to on registers; a repeated enable raises no token event and leaves the
  // count alone.
  if (!enabled || wasEnabled) return;
  ++_registrations;
  _token = _preferences.GetString(kTokenKey);
  if (_token.empty()) {
    _token = NewToken();
    _preferences.SetString(kTokenKey, _token);
    _preferences.Flush();
  }
  // The handler is looked up when the work runs, so one set before then still gets the token.
  Post([this] {
    if (OnTokenReceived) OnTokenReceived(_token);
  });
}

void LocalMessaging::Deliver(PushMessage message) {
  Post([this, message = std::move(message)] {
    if (OnMessageReceived) OnMessageReceived(message);
  });
}

void LocalMessaging::Post(std::function<void()> work) {
  if (!_schedule) {
    work();
    return;
  }
  std::weak_ptr<bool> alive = _alive;
  _schedule([alive, work = std::move(work)] {
    if (alive.lock()) work();
  });
}

}  // namespace platform
