#pragma once
// A web request a routine waits for frame by frame. The answer lands in shared state, so a job that is
// destroyed before its request ends leaves nothing dangling behind.
#include <memory>

#include "engine/Routine.h"
#include "platform/Web.h"

namespace game::cloud {

// A cloud answer is a few kilobytes; this bound keeps its parse (on the main thread) and the merge after
// it well inside a frame, whatever a server sends.
inline constexpr std::size_t kMaxAnswerBytes = 128 * 1024;

struct WebCall {
  struct State {
    bool done = false;
    platform::WebResponse response;
  };
  std::shared_ptr<State> state = std::make_shared<State>();

  // Sends through Locator<platform::IWeb>, answers capped at kMaxAnswerBytes; without a web service the
  // call ends at once with status 0.
  void Send(platform::WebRequest request);
  // Answered without sending (a request that must not go out).
  void Fail(std::string reason);

  // The call must outlive the wait (keep it in the routine's frame). The predicate holds a plain pointer:
  // owning captures in a co_await temporary are destroyed twice by g++ 12.
  engine::WaitUntil Wait() const {
    return engine::WaitUntil{[s = state.get()] { return s->done; }};
  }
  bool Done() const { return state->done; }
  const platform::WebResponse& Response() const { return state->response; }
};

}  // namespace game::cloud
