#pragma once
// The analytics service: events by name (optionally with one text parameter) and user properties.
// Calls only queue; sending happens elsewhere and never fails visibly.
//
//   analytics->LogEvent("win_game", "level", "15_cat");
//   analytics->LogEvent(platform::IAnalytics::kScreenViewEvent, platform::IAnalytics::kScreenNameParameter, name);
#include <string>

namespace platform {

class IAnalytics {
 public:
  // The service's standard screen-view event and its screen-name parameter.
  static constexpr const char* kScreenViewEvent = "screen_view";
  static constexpr const char* kScreenNameParameter = "screen_name";

  virtual ~IAnalytics() = default;
  // Off until the services have started; events logged before are kept and sent afterwards.
  virtual void SetCollectionEnabled(bool enabled) = 0;
  virtual void LogEvent(const std::string& name) = 0;
  virtual void LogEvent(const std::string& name, const std::string& parameter, const std::string& value) = 0;
  virtual void SetUserProperty(const std::string& name, const std::string& value) = 0;
};

}  // namespace platform
