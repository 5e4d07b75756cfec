#include "services/cloud/WebCall.h"

#include "base/Locator.h"

namespace game::cloud {

void WebCall::Send(platform::WebRequest request) {
  auto* web = base::Locator<platform::IWeb>::Instance();
  if (!web) {
    Fail("no web service");
    return;
  }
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
