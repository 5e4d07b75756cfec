#pragma once
// Push messaging on machines without a messaging service: enabling registration makes a device token
// (random, made once and kept in the preferences store) and hands it over later through the
// scheduler; Deliver plays a message as if the service had sent one (tests, debugging).
//
//   platform::LocalMessaging messaging(prefs, schedule);   // schedule(work) runs work on a later frame
#include <functional>
#include <memory>
#include <string>

#include "platform/Messaging.h"
#include "platform/Preferences.h"

namespace platform {

class LocalMessaging final : public IMessaging {
 public:
  static constexpr const char* kTokenKey = "LocalMessaging_Token";
  using Scheduler = std::function<void(std::function<void()> work)>;

  // Without a scheduler events come inside the call.
  explicit LocalMessaging(IPreferences& preferences, Scheduler schedule = {});

  void SetAutoInitEnabled(bool enabled) override;
  bool IsAutoInitEnabled() const override { return _autoInit; }

  // Raises OnMessageReceived through the scheduler.
  void Deliver(PushMessage message);

  // The token once registered; empty before.
  const std::string& Token() const { return _token; }
  int Registrations() const { return _registrations; }

 private:
  void Post(std::function<void()> work);

  IPreferences& _preferences;
  Scheduler _schedule;
  bool _autoInit = false;
  std::string _token;
  int _registrations = 0;
  // Work still scheduled when the stand-in goes away finds this expired and does nothing.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace platform
