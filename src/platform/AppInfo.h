#pragma once
// Who we are and where we run: the version from the build, the running platform's name.
#include <string>

namespace platform::AppInfo {

// "0.1.0"-style version text of the build (or the test override).
std::string VersionText();
int BuildNumber();

// "Linux", "Windows", "macOS", "Android", "iOS", or "Headless" once SetHeadless(true) was called.
std::string PlatformName();
bool IsAndroid();
bool IsIOS();
bool IsMobile();

void SetHeadless(bool headless);
bool IsHeadless();

// Tests of version-dependent behaviour run as another version; an empty text restores the build's.
void SetVersionTextOverride(const std::string& version);

}  // namespace platform::AppInfo
