/*
 * Logs each URL or share request and appends it to one process-wide record, which callers can copy
 * out or clear. Handing a request on to the system is extra: URLs go to SDL only once switched on,
 * and text goes to the browser's share sheet only in Emscripten builds. One mutex guards both
 * lists, so calls may come from different threads.
 */
#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <atomic>
#include <mutex>

#include "base/Log.h"
#include "platform/Share.h"
#include "platform/Url.h"

namespace platform {
namespace {

struct Recorded {
  std::mutex mutex;
  std::vector<std::string> urls;
  std::vector<Share::Request> shares;
};

// Built on the first call, which C++ makes thread-safe, so use during static initialisation works
// too.
Recorded& State() {
  static Recorded r;
  return r;
}

std::atomic<bool> gSystemBrowser{false};

}  // namespace

namespace Url {

void Open(const std::string& url) {
  base::Log::Info("[Url] Open: {0}", url);
  {
    // The scope ends the lock before SDL_OpenURL, so a slow launch never blocks other callers; a
    // URL that fails to open stays recorded.
    std::lock_guard lock(State().mutex);
    State().urls.push_back(url);
  }
  if (gSystemBrowser && SDL_OpenURL(url.c_str()) != 0) {
    base::Log::Warning("[Url] Can not open {0}: {1}", url, SDL_GetError());
  }
}

// Returns a copy made under the lock, so later calls can't change it.
std::vector<std::string> Opened() {
  std::lock_guard lock(State().mutex);
  return State().urls;
}

void ClearOpened() {
  std::lock_guard lock(State().mutex);
  State().urls.clear();
}

void SetUseSystemBrowser(bool enabled) { gSystemBrowser = enabled; }

}  // namespace Url

namespace Share {

void ShareText(const std::string& text) {
  base::Log::Info("[Share] Text: {0}", text);
#ifdef __EMSCRIPTEN__
  // The browser's share sheet where it has one (phones); elsewhere the request is only recorded.
  // JavaScript inside: clang-format would split its arrow function.
  // clang-format off
  EM_ASM({ if (navigator.share) navigator.share({ text: UTF8ToString($0) }).catch(() => {}); }, text.c_str());
  // clang-format on
#endif
  std::lock_guard lock(State().mutex);
  // The empty path tells a text share from a file share.
  State().shares.push_back({text, {}});
}

void ShareFile(const std::filesystem::path& file, const std::string& text) {
  base::Log::Info("[Share] File: {0} Text: {1}", file.string(), text);
  std::lock_guard lock(State().mutex);
  State().shares.push_back({text, file});
}

std::vector<Request> Requests() {
  std::lock_guard lock(State().mutex);
  return State().shares;
}

void ClearRequests() {
  std::lock_guard lock(State().mutex);
  State().shares.clear();
}

}  // namespace Share
}  // namespace platform
