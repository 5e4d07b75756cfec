/*
 * Fills the state that a waiting routine polls: both the answer callback and Fail store the
 * response before setting done, so whoever sees the flag finds the response in place.
 */
#include "services/cloud/WebCall.h"

#include <algorithm>

#include "base/Locator.h"

namespace game::cloud {

void WebCall::Send(platform::WebRequest request) {
  auto* web = base::Locator<platform::IWeb>::Instance();
  if (!web) {
    Fail("no web service");
    return;
  }
  // A request with a lower limit of its own keeps it.
  request.maxBodyBytes = std::min(request.maxBodyBytes, kMaxAnswerBytes);
  web->Send(std::move(request), [s = state](const platform::WebResponse& response) {
    s->response = response;
    s->done = true;
  });
}

void WebCall::Fail(std::string reason) {
  state->response = platform::WebResponse{0, {}, std::move(reason)};
  state->done = true;
}

}  // namespace game::cloud
