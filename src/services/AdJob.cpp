#include "services/AdJob.h"

#include "base/Locator.h"
#include "base/Log.h"
#include "core/Runner.h"
#include "core/SignalHub.h"
#include "data/DataSystem.h"
#include "records/RemoteConfigData.h"
#include "data/UserRateData.h"
#include "engine/Routine.h"
#include "services/ads/Orbi.h"

namespace game {
namespace {

engine::Routine ShowLater(AdJob::ShowRatePrompt show, bool useNewFormat) {
  // Real time: the prompt must not wait on a paused or slowed game clock.
  co_await engine::WaitRealSeconds{AdJob::kPromptDelaySeconds};
  if (show) show(useNewFormat);
}

}  // namespace

void AdJob::Execute() {
  if (_inEditor) return;
  Orbi::Initialize();
  Orbi::AcceptGDPR();
  _connections += core::SignalHub::BindIndirect<ResultListPressedSignal>(this, &AdJob::OnResultList);
  _connections += core::SignalHub::BindIndirect<ResultNextLevelPressedSignal>(this, &AdJob::OnResultNextLevel);
}

void AdJob::OnResultList(const std::vector<ResultListPressedSignal>&) { OnWinGame(); }
void AdJob::OnResultNextLevel(const std::vector<ResultNextLevelPressedSignal>&) { OnWinGame(); }

void AdJob::OnWinGame() {
  auto* data = base::Locator<DataSystem>::Instance();
  if (!data) {
    base::Log::Warning("[AdJob] No records; no rating check");
    return;
  }
  const auto& rate = data->Get<UserRateData>();
  base::Log::Info("[AdJob] Check show rate: {0}", rate.CanShowRate() ? "True" : "False");
  // The decision is a fresh check, so anything the first one logged is also true of the answer.
  if (!rate.CanShowRate()) return;
  core::Runner::StartCoroutine(ShowLater(_showRatePrompt, data->Get<RemoteConfigData>().rate.useNewFormat));
}

}  // namespace game
