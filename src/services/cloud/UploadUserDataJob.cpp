/*
 * Builds the upload request from the local records, sends it and parses the answer into Response.
 * Each pass of the loop gets a token, serialises the inventory, sends, and then decides whether
 * the answer deserves another try. Missing records or a missing service address go through the
 * same path as a failed call, so the logging at the end covers them too. Response is filled only
 * by a readable answer with status 200.
 */
#include "services/cloud/UploadUserDataJob.h"

#include <algorithm>
#include <vector>

#include "base/Locator.h"
#include "base/Log.h"
#include "data/DataSystem.h"
#include "data/UserSettingData.h"
#include "services/cloud/CrashReport.h"
#include "services/cloud/WebCall.h"

namespace game {

// The list holds pointers, so its growth never moves a job and the returned reference stays good.
// Completed jobs are removed at the next call, not when they finish.
UploadUserDataJob& UploadUserDataJob::StartDetached(bool override) {
  // Constructed after the routine scheduler, so destroyed before it at exit.
  static std::vector<std::unique_ptr<UploadUserDataJob>> running;
  std::erase_if(running, [](const auto& job) { return job->IsComplete(); });
  running.push_back(std::make_unique<UploadUserDataJob>(override));
  UploadUserDataJob& job = *running.back();
  job.Start();
  return job;
}

engine::Routine UploadUserDataJob::ExecuteCoroutine() {
  base::Log::Info("[Server] Start upload data");
  auto* data = base::Locator<DataSystem>::Instance();
  std::string requestBody;
  std::string loggedRequest;
  const auto base = cloud::ServiceBaseUrl();
  // A token refused as expired (or revoked meanwhile) gets one more try with a new one; an answer for a
  // server that went away gets one more try a second later (behind our proxy, at another server).
  cloud::WebCall call;
  bool retriedToken = false;
  bool retriedUnavailable = false;
  // Each flag allows one extra pass, so at most three requests go out, for example 401, then 503,
  // then 200.
  for (;;) {
    // Fresh call and token objects for each pass: the old ones are already marked done, and a wait
    // on them would end at once with the previous answer.
    call = cloud::WebCall{};
    cloud::TokenCall token;
    if (!data) {
      base::Log::Warning("[UploadUserDataJob] No records to upload");
      call.Fail("no data system");
    } else if (!base) {
      call.Fail("no service address");
    } else {
      const std::string userId = data->Get<UserSettingData>().userStoreId.value_or("");
      token.Ask(userId);
      if (!token.Done()) co_await token.Wait();
      // Read after the token wait, so progress made while the routine was suspended is part of the
      // upload.
      const auto& storeId = data->Get<UserSettingData>().userStoreId;
      const auto& inventory = data->Get<UserInventoryData>();
      requestBody = cloud::UploadRequestJson(storeId, _override, inventory).dump();
      std::optional<std::string> masked;
      if (storeId) masked = cloud::MaskedId(*storeId);
      // The same request with the id masked, kept for the crash log below so that the full id is
      // not copied there from the request.
      loggedRequest = cloud::UploadRequestJson(masked, _override, inventory).dump();

      auto request = platform::WebRequest::Post(cloud::UploadUrl(*base), requestBody, timeoutSeconds);
      request.headers.emplace_back("Content-Type", "application/json");
      // Without a stored id the request carries a null userId and no Authorization header.
      if (storeId) cloud::AddIdentity(request, token.Token());
      base::Log::Info("[Server] Send request: {0}", request.url);
      call.Send(std::move(request));
    }
    if (!call.Done()) co_await call.Wait();
    if (!retriedToken && cloud::TokenWasRefused(call.Response(), token.Token())) {
      retriedToken = true;
      continue;
    }
    if (!retriedUnavailable && cloud::ServerWasUnavailable(call.Response())) {
      retriedUnavailable = true;
      base::Log::Info("[Server] Upload answered {0}; trying again", call.Response().status);
      co_await engine::WaitRealSeconds{1.0};
      continue;
    }
    break;
  }

  const platform::WebResponse& r = call.Response();
  base::Log::Info("[Server] Uploaded data: {0}", r.status);
  if (!r.error.empty()) base::Log::Warning("[UploadUserDataJob] No answer: {0}", r.error);
  if (r.status != 200) co_return;
  try {
    Response = cloud::ParseUploadResponse(r.body);
  } catch (const std::exception& e) {
    Response.reset();
    if (auto* crash = base::Locator<ICrashReport>::Instance()) {
      crash->Log("[UploadUserDataJob] Exception: " + ShortBody(r.body) + " - " + ShortBody(loggedRequest));
    }
    base::Log::Exception(e, "[UploadUserDataJob] Exception");
  }
}

}  // namespace game
