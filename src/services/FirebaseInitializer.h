#pragma once
// The one start of the app's cloud services that remote config, analytics and push messaging wait
// for. Callers hand a callback; it runs on the main thread once the services are up, or never when
// their dependency check fails (there is no retry until the app restarts).
//
//   FirebaseInitializer::Init([] { /* bind listeners, start fetches */ });
//
// The platform kinds come from the locator: platform::IServiceInit (required), platform::ICrashReports
// and platform::IAnalytics (collection switched on at start and on success).
#include <functional>
#include <string>

namespace platform {
struct ServiceApp;
}

namespace game {

class FirebaseInitializer {
 public:
  static void Init(std::function<void()> onComplete);
  static bool Initialized();
  static const platform::ServiceApp* App();

  // A problem the game handled, sent to the crash-report service as non-fatal (and logged).
  static void RecordException(const std::string& type, const std::string& message);

  // Back to "not started" (tests; the process never needs it).
  static void ResetForTests();
};

}  // namespace game
