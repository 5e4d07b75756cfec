/*
 * Takes a job from Idle through Running to Complete and tells its listeners along the way. Start
 * calls Execute and, for plain jobs, Complete straight after; other jobs call Complete themselves
 * later.
 */
#include "core/Job.h"

#include <cstdio>
#include <typeinfo>

#include "base/Log.h"
#include "base/TypeName.h"
#include "engine/Time.h"

namespace core {

const char* JobStateName(JobState state) {
  switch (state) {
    case JobState::Idle: return "Idle";
    case JobState::Running: return "Running";
    case JobState::Complete: return "Complete";
  }
  return "?";
}

// typeid on the object gives its runtime class, so a subclass gets its own name without an
// override.
std::string Job::Name() const { return base::SimpleTypeName(typeid(*this)); }

void Job::SetProgress(float value) {
  _progress = value;
  OnProgressed.InvokeForward("[Job] OnProgressed listener failed", *this, value);
}

void Job::Start() {
  SetProgress(0.0f);
  SetState(JobState::Running);
  OnStart.InvokeForward("[Job] OnStart listener failed", *this);
  Execute();
  if (CompleteAfterExecution()) Complete();
}

void Job::Complete() {
  // Progress is set first, so OnProgressed listeners hear 1 before this call sets the state to
  // Complete.
  SetProgress(1.0f);
  SetState(JobState::Complete);
  OnCompleted.InvokeForward("[Job] OnCompleted listener failed", *this);
}

void Job::LogStart() {
  _trackTiming = engine::Time::RealtimeSinceStartup();
  base::Log::Info("[Job, {0}] Start", LogName());
}

void Job::LogComplete() {
  const double elapsed = engine::Time::RealtimeSinceStartup() - _trackTiming;
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", elapsed);
  base::Log::Info("[Job, {0}] Completed - {1}", LogName(), text);
}

}  // namespace core
