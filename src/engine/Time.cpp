/*
 * Holds one global clock that BeginFrame advances and the getters read, so the values stay the
 * same throughout a frame.
 */
#include "engine/Time.h"

namespace engine {
namespace {
struct TimeState {
  float delta = 0, unscaledDelta = 0;
  double time = 0, realtime = 0;
  std::int64_t frame = 0;
  float scale = 1;
  int targetFps = -1;
};
TimeState g;
}  // namespace

float Time::DeltaTime() { return g.delta; }
float Time::UnscaledDeltaTime() { return g.unscaledDelta; }
double Time::TimeSinceStartup() { return g.time; }
double Time::RealtimeSinceStartup() { return g.realtime; }
std::int64_t Time::FrameCount() { return g.frame; }
float Time::TimeScale() { return g.scale; }
// Negative scales become 0. A new scale reaches DeltaTime at the next BeginFrame.
void Time::SetTimeScale(float scale) { g.scale = scale < 0 ? 0 : scale; }
int Time::TargetFrameRate() { return g.targetFps; }
void Time::SetTargetFrameRate(int fps) { g.targetFps = fps; }

// At scale 0.5, a 0.02 s step adds 0.02 to realtime but 0.01 to time.
void Time::BeginFrame(double unscaledDelta) {
  g.frame++;
  g.unscaledDelta = static_cast<float>(unscaledDelta);
  g.delta = static_cast<float>(unscaledDelta * g.scale);
  g.realtime += unscaledDelta;
  g.time += unscaledDelta * g.scale;
}

void Time::Reset() { g = TimeState{}; }

}  // namespace engine
