/*
 * Starts the cloud services once and holds callbacks back until they are up. Init queues its
 * callback and, on the first call, asks for the dependency check; the answer is passed to the main
 * thread, where Finish stores the app instance and runs the queue. Once that instance is set, Init
 * runs callbacks directly. The shared State has no lock, so Init has to be called on the main
 * thread as well.
 */
#include "services/FirebaseInitializer.h"

#include <vector>

#include "base/Locator.h"
#include "base/Log.h"
#include "core/Runner.h"
#include "platform/Analytics.h"
#include "platform/CrashReports.h"
#include "platform/ServiceInit.h"

namespace game {
namespace {

struct State {
  // Non-null is the mark of readiness; started only says that a start was attempted.
  const platform::ServiceApp* app = nullptr;
  bool started = false;
  std::vector<std::function<void()>> pending;
  // Bumped by a reset, so an answer of an earlier start finds nothing to do.
  int generation = 0;
};

State& S() {
  static State state;
  return state;
}

void Finish(int generation, platform::DependencyStatus status) {
  State& s = S();
  if (generation != s.generation) return;
  base::Log::Info("[Firebase] Initialized {0}", platform::DependencyStatusName(status));
  // The queued callbacks stay where they are and do not run; started remains true, so later Init
  // calls only add to the queue.
  if (status != platform::DependencyStatus::Available) return;
  auto* init = base::Locator<platform::IServiceInit>::Instance();
  s.app = init ? init->DefaultInstance() : nullptr;
  if (!s.app) {
    base::Log::Warning("[Firebase] No default application instance");
    return;
  }
  // Collection goes on before the callbacks, since they may log events straight away.
  if (auto* analytics = base::Locator<platform::IAnalytics>::Instance()) analytics->SetCollectionEnabled(true);
  // A callback may call Init again (it then runs at once), so the list is taken first.
  auto pending = std::move(s.pending);
  s.pending.clear();
  for (auto& callback : pending) {
    // Caught one by one, so a callback that throws does not keep the rest from running.
    try {
      if (callback) callback();
    } catch (const std::exception& e) {
      base::Log::Exception(e, "[Firebase] Ready callback failed");
    }
  }
}

}  // namespace

void FirebaseInitializer::Init(std::function<void()> onComplete) {
  State& s = S();
  if (s.app) {
    if (onComplete) onComplete();
    return;
  }
  s.pending.push_back(std::move(onComplete));
  if (s.started) return;
  s.started = true;
  // Switched on ahead of the check, so crash reporting does not depend on its outcome.
  if (auto* crashes = base::Locator<platform::ICrashReports>::Instance()) crashes->SetCollectionEnabled(true);
  auto* init = base::Locator<platform::IServiceInit>::Instance();
  if (!init) {
    base::Log::Warning("[Firebase] No service initialiser on this platform; the services stay off");
    return;
  }
  const int generation = s.generation;
  // The check may answer on any thread; the rest belongs to the main thread.
  init->CheckAndFixDependencies([generation](platform::DependencyStatus status) {
    core::Runner::CallOnMainThread(base::Action([generation, status] { Finish(generation, status); }));
  });
}

bool FirebaseInitializer::Initialized() { return S().app != nullptr; }

const platform::ServiceApp* FirebaseInitializer::App() { return S().app; }

void FirebaseInitializer::RecordException(const std::string& type, const std::string& message) {
  base::Log::Warning("[Firebase] Non-fatal {0}: {1}", type, message);
  if (auto* crashes = base::Locator<platform::ICrashReports>::Instance()) crashes->RecordNonFatal(type, message);
}

void FirebaseInitializer::ResetForTests() {
  State& s = S();
  s.app = nullptr;
  s.started = false;
  s.pending.clear();
  // A check still under way carries the old number, and Finish then ignores its answer.
  ++s.generation;
}

}  // namespace game
