/*
 * Signs the player in without any prompt and stores the resulting id in the settings record, where
 * the cloud-save jobs look it up. The routine ends early when there are no records, an id is
 * already stored or no sign-in exists. Otherwise it starts the sign-in and waits on a small answer
 * object shared with the callback. Every failure ends with a log line and leaves the settings
 * untouched.
 */
#include "services/cloud/PlayServiceLoginJob.h"

#include <memory>

#include "base/Locator.h"
#include "base/Log.h"
#include "data/DataSystem.h"
#include "data/UserSettingData.h"
#include "platform/SignIn.h"
#include "services/cloud/UserDataProtocol.h"

namespace game {

engine::Routine PlayServiceLoginJob::ExecuteCoroutine() {
  auto* data = base::Locator<DataSystem>::Instance();
  if (!data) {
    base::Log::Warning("[PlayService] No records, sign-in skipped");
    co_return;
  }
  if (!data->Get<UserSettingData>().userStoreId.value_or("").empty()) co_return;
  auto* signIn = base::Locator<platform::IGamesSignIn>::Instance();
  if (!signIn) {
    base::Log::Warning("[PlayService] No games sign-in on this device");
    co_return;
  }

  struct Answer {
    bool done = false;
    platform::SignInStatus status = platform::SignInStatus::InternalError;
  };
  // The callback owns a share of the answer, so a reply that arrives after this job is gone still
  // writes to live memory.
  auto answer = std::make_shared<Answer>();
  signIn->SignInSilently([answer](platform::SignInStatus status) {
    answer->status = status;
    answer->done = true;
  });
  // The callback may already have run inside SignInSilently; then there is nothing to wait for.
  // The predicate borrows a plain pointer, which holds because the routine's frame keeps the
  // answer alive.
  if (!answer->done) co_await engine::WaitUntil{[a = answer.get()] { return a->done; }};

  const std::string id = answer->status == platform::SignInStatus::Success ? signIn->PlayerId() : std::string();
  if (id.empty()) {
    const char* name =
        answer->status == platform::SignInStatus::Success ? "NoPlayerId" : platform::SignInStatusName(answer->status);
    base::Log::Info("[PlayService] Login failed: {0}", name);
    co_return;
  }
  auto& settings = data->Get<UserSettingData>();
  settings.userStoreId = id;
  settings.Save();
  base::Log::Info("[PlayService] Login success: " + cloud::MaskedId(id));
}

}  // namespace game
