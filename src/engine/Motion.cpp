/*
 * Holds the reduced setting and the real time of the last input; FrameInput turns that time into a
 * sleep flag, so DecorationPlays reads two flags and no clock.
 */
#include "engine/Motion.h"

#include "engine/Time.h"

namespace engine {
namespace {
bool gReduced = false;
double gLastInput = 0;
bool gAsleep = false;
}  // namespace

void Motion::SetReduced(bool reduced) { gReduced = reduced; }

bool Motion::Reduced() { return gReduced; }

bool Motion::DecorationPlays() { return !gReduced && !gAsleep; }

void Motion::FrameInput(bool hadInput) {
  const double now = Time::RealtimeSinceStartup();
  if (hadInput) gLastInput = now;
  gAsleep = now - gLastInput >= kSleepSeconds;
}

void Motion::Restart() {
  gLastInput = Time::RealtimeSinceStartup();
  gAsleep = false;
}

}  // namespace engine
