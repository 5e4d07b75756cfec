/*
 * Signs in through the device's local games user and stores the player id in the settings record.
 * The routine starts the request, waits until the callback has filled a shared answer, and saves
 * only a non-empty id.
 */
#include "services/cloud/GameCenterLoginJob.h"

#include <memory>

#include "base/Locator.h"
#include "base/Log.h"
#include "data/DataSystem.h"
#include "data/UserSettingData.h"
#include "platform/SignIn.h"
#include "services/cloud/UserDataProtocol.h"

namespace game {

engine::Routine GameCenterLoginJob::ExecuteCoroutine() {
  auto* data = base::Locator<DataSystem>::Instance();
  if (!data) {
    base::Log::Warning("[GameCenter] No records, sign-in skipped");
    co_return;
  }
  if (!data->Get<UserSettingData>().userStoreId.value_or("").empty()) co_return;
  auto* user = base::Locator<platform::ILocalGamesUser>::Instance();
  if (!user || !user->HasLocalUser()) co_return;

  struct Answer {
    bool done = false;
    bool success = false;
  };
  // The callback holds its own share, so an answer arriving after the routine is gone still writes
  // to live memory.
  auto answer = std::make_shared<Answer>();
  user->Authenticate([answer](bool success) {
    answer->success = success;
    answer->done = true;
  });
  // A callback that already ran inside Authenticate needs no wait.
  if (!answer->done) co_await engine::WaitUntil{[a = answer.get()] { return a->done; }};

  const std::string id = answer->success ? user->LocalUserId() : std::string();
  if (id.empty()) {
    base::Log::Info("[GameCenter] Login failed");
    co_return;
  }
  auto& settings = data->Get<UserSettingData>();
  settings.userStoreId = id;
  settings.Save();
  base::Log::Info("[GameCenter] Login success: " + cloud::MaskedId(id));
}

}  // namespace game
