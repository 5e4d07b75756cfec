#pragma once
// Frame time as the game reads it. The application advances it once per frame; in headless mode each
// frame is exactly 1/60 s so tests and scripted runs are reproducible.
#include <cstdint>

namespace engine {

class Time {
 public:
  // Seconds of the current frame, scaled by TimeScale().
  static float DeltaTime();
  static float UnscaledDeltaTime();
  // Scaled seconds since the application started (sum of DeltaTime).
  static double TimeSinceStartup();
  // Unscaled seconds since the application started: wall time, or the deterministic clock headless.
  static double RealtimeSinceStartup();
  // Frames started so far; the first frame is 1.
  static std::int64_t FrameCount();
  static float TimeScale();
  static void SetTimeScale(float scale);
  // Frames per second the loop aims for; -1 means "platform default" (60 here).
  static int TargetFrameRate();
  static void SetTargetFrameRate(int fps);

  // Used by the application only.
  static void BeginFrame(double unscaledDelta);
  static void Reset();
};

}  // namespace engine
