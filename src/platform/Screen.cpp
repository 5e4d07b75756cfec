/*
 * Answers screen queries from one process-wide state that the setters fill, and passes captures on
 * to whatever function was installed. Until then it reports built-in defaults and captures fail.
 */
#include "platform/Screen.h"

#include <optional>

#include "base/Log.h"

namespace platform {
namespace {
struct ScreenState {
  int width = 1080, height = 1920;
  float dpi = 440;
  std::optional<Rect> safeArea;
  Screen::CaptureFunction capture;
};
// Built on first use, so it is ready even for calls made during static initialisation.
ScreenState& S() {
  static ScreenState s;
  return s;
}
}  // namespace

int Screen::Width() { return S().width; }
int Screen::Height() { return S().height; }
float Screen::Dpi() { return S().dpi; }
// Without a set area the result follows SetSize; a set area stays as given when the size changes.
Rect Screen::SafeArea() {
  auto& s = S();
  return s.safeArea ? *s.safeArea : Rect(0, 0, static_cast<float>(s.width), static_cast<float>(s.height));
}

bool Screen::Capture(const std::string& path) {
  auto& s = S();
  if (!s.capture) {
    base::Log::Error("[Screen] Capture failed, no frame: {0}", path);
    return false;
  }
  const bool ok = s.capture(path);
  if (ok)
    base::Log::Info("[Screen] Capture: {0}", path);
  else
    base::Log::Error("[Screen] Capture failed: {0}", path);
  return ok;
}

// Zero or negative sides become 1.
void Screen::SetSize(int width, int height) {
  S().width = width > 0 ? width : 1;
  S().height = height > 0 ? height : 1;
}
void Screen::SetDpi(float dpi) { S().dpi = dpi; }
void Screen::SetSafeArea(const Rect& area) { S().safeArea = area; }
void Screen::ClearSafeArea() { S().safeArea.reset(); }
void Screen::SetCaptureFunction(CaptureFunction f) { S().capture = std::move(f); }
// Also drops the capture function and the safe area.
void Screen::Reset() { S() = ScreenState{}; }

}  // namespace platform
