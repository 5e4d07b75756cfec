/*
 * Reports the version, build number and platform of the running program. The platform is fixed at
 * compile time, but the headless flag replaces its name, and IsAndroid, IsIOS and IsMobile compare
 * that name, so all three are false while headless.
 */
#include "platform/AppInfo.h"

#include <atomic>
#include <mutex>

#include "BuildInfo.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace platform::AppInfo {
namespace {

std::atomic<bool> gHeadless{false};

// Guards VersionOverride; hold it for every access to that string.
std::mutex& VersionMutex() {
  static std::mutex m;
  return m;
}
std::string& VersionOverride() {
  static std::string v;
  return v;
}

const char* NativePlatform() {
#if defined(__ANDROID__)
  return "Android";
#elif defined(__APPLE__)
#if TARGET_OS_IPHONE
  return "iOS";
#else
  return "macOS";
#endif
#elif defined(_WIN32)
  return "Windows";
#else
  return "Linux";
#endif
}

}  // namespace

std::string VersionText() {
  std::lock_guard lock(VersionMutex());
  // An empty override means none, so setting an empty text brings the built-in version back. The
  // returned copy is made under the lock.
  if (!VersionOverride().empty()) return VersionOverride();
  return tessel::build::kVersionText;
}

int BuildNumber() { return tessel::build::kBuildNumber; }

std::string PlatformName() { return gHeadless ? "Headless" : NativePlatform(); }

bool IsAndroid() { return PlatformName() == "Android"; }
bool IsIOS() { return PlatformName() == "iOS"; }
bool IsMobile() { return IsAndroid() || IsIOS(); }

void SetHeadless(bool headless) { gHeadless = headless; }
bool IsHeadless() { return gHeadless; }

void SetVersionTextOverride(const std::string& version) {
  std::lock_guard lock(VersionMutex());
  VersionOverride() = version;
}

}  // namespace platform::AppInfo
