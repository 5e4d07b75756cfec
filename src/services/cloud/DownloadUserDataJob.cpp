/*
 * Fetches the signed-in player's saved record and leaves the parsed result in Response. Each try
 * obtains an identity token, sends the request and waits; a refused token leads to a second try,
 * any other outcome ends the loop. Missing preconditions are turned into failed calls, so they
 * reach the same handling as network errors.
 */
#include "services/cloud/DownloadUserDataJob.h"

#include "base/Locator.h"
#include "base/Log.h"
#include "data/DataSystem.h"
#include "data/UserSettingData.h"
#include "services/cloud/CrashReport.h"
#include "services/cloud/WebCall.h"

namespace game {

engine::Routine DownloadUserDataJob::ExecuteCoroutine() {
  auto* data = base::Locator<DataSystem>::Instance();
  const std::string userId = data ? data->Get<UserSettingData>().userStoreId.value_or("") : std::string();
  // The account id and address are read once, so both tries ask for the same record.
  const auto base = cloud::ServiceBaseUrl();
  // A token refused as expired (or revoked meanwhile) gets one more try with a new one.
  cloud::WebCall call;
  for (int attempt = 0; attempt < 2; ++attempt) {
    call = cloud::WebCall{};
    cloud::TokenCall token;
    if (userId.empty()) {
      // Nobody to ask for; a request with an empty id would only ever fetch someone else's record.
      base::Log::Warning("[DownloadUserDataJob] No account id, nothing to download");
      call.Fail("no account id");
    } else if (!base) {
      call.Fail("no service address");
    } else {
      token.Ask(userId);
      if (!token.Done()) co_await token.Wait();
      // The address is logged with a masked id; the full one goes only into the request.
      base::Log::Info("[Server] Send request: {0}", cloud::DownloadUrl(*base, "") + cloud::MaskedId(userId));
      auto request = platform::WebRequest::Get(cloud::DownloadUrl(*base, userId), timeoutSeconds);
      cloud::AddIdentity(request, token.Token());
      call.Send(std::move(request));
    }
    if (!call.Done()) co_await call.Wait();
    if (!cloud::TokenWasRefused(call.Response(), token.Token())) break;
  }

  const platform::WebResponse& r = call.Response();
  base::Log::Info("[Server] Receive data: {0}", r.status);
  if (!r.error.empty()) base::Log::Warning("[DownloadUserDataJob] No answer: {0}", r.error);
  // Any other status leaves Response as it was.
  if (r.status != 200) co_return;
  try {
    Response = cloud::ParseDownloadResponse(r.body);
  } catch (const std::exception& e) {
    // A failed parse clears Response, so no earlier result passes for this answer.
    Response.reset();
    if (auto* crash = base::Locator<ICrashReport>::Instance())
      crash->Log("[DownloadUserDataJob] Error Parse: " + ShortBody(r.body));
    base::Log::Exception(e, "[DownloadUserDataJob] Error Parse");
  }
}

}  // namespace game
