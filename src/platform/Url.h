#pragma once
// Opening a web page or store link in the system browser. Every request is logged and recorded so
// tests and headless runs can see what the game asked for; the system browser is only asked when a
// real window exists (the app turns that on).
#include <string>
#include <vector>

namespace platform::Url {

void Open(const std::string& url);

// Requests so far, oldest first.
std::vector<std::string> Opened();
void ClearOpened();

// Off by default (headless, tests); the windowed app switches it on.
void SetUseSystemBrowser(bool enabled);

}  // namespace platform::Url
