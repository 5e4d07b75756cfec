#pragma once
// The screen: size in pixels, density, safe area (pixels, y from the bottom, like touches), and
// capture of the last drawn frame to PNG.
#include <functional>
#include <string>

#include "platform/Geometry.h"

namespace platform {

class Screen {
 public:
  static int Width();
  static int Height();
  static float Dpi();
  // The part of the screen not covered by notches and system bars; the whole screen by default.
  static Rect SafeArea();

  // Writes the last drawn frame as PNG; logs "[Screen] Capture: PATH". False (and logged) on failure.
  static bool Capture(const std::string& path);

  // Set by the window layer (and by --screen / --safe-area).
  static void SetSize(int width, int height);
  static void SetDpi(float dpi);
  static void SetSafeArea(const Rect& area);
  static void ClearSafeArea();
  using CaptureFunction = std::function<bool(const std::string& path)>;
  static void SetCaptureFunction(CaptureFunction f);
  static void Reset();
};

}  // namespace platform
