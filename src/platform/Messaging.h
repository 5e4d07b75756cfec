#pragma once
// Push messaging: the device registers with the messaging service and receives a registration token;
// messages sent to the device arrive as events. Events arrive on the main thread, never inside the
// call that caused them.
//
//   messaging->OnTokenReceived = [](const std::string& token) { /* hand to our servers, never log */ };
//   messaging->OnMessageReceived = [](const platform::PushMessage& m) { ... };
//   messaging->SetAutoInitEnabled(true);   // registers; the token follows
#include <functional>
#include <string>

namespace platform {

struct PushMessage {
  std::string from;
  std::string messageId;
  std::string body;
};

class IMessaging {
 public:
  virtual ~IMessaging() = default;
  // Turns token registration at start-up on (the service registers now and at every later start).
  virtual void SetAutoInitEnabled(bool enabled) = 0;
  virtual bool IsAutoInitEnabled() const = 0;

  std::function<void(const std::string& token)> OnTokenReceived;
  std::function<void(const PushMessage& message)> OnMessageReceived;
};

}  // namespace platform
