/*
 * Turns game signals into named analytics events and keeps a completion count per level pack as
 * user properties. Execute only asks for a ready callback; that callback runs Bind, which connects
 * the handlers and sends the first set of properties. From then on a signal passes through a small
 * handler to one of the Log helpers, which look the service up at that moment. Milestones come
 * from the stored inventory instead of the signal, so they see only the completions recorded
 * before the handler runs.
 */
#include "services/AnalyticsJob.h"

#include <algorithm>

#include "base/Locator.h"
#include "base/Log.h"
#include "base/Saturating.h"
#include "data/DataSystem.h"
#include "records/UserInventoryData.h"
#include "platform/Analytics.h"
#include "puzzle/GameLevelConfigs.h"
#include "services/ads/Orbi.h"
#include "services/FirebaseInitializer.h"

namespace game {
namespace {

// Looked up at each call and not cached, so a service registered or reset later is noticed. The
// result may be null, which callers check.
platform::IAnalytics* Service() { return base::Locator<platform::IAnalytics>::Instance(); }

// With no service registered the event is dropped, not kept for later.
void Log(const std::string& name) {
  if (auto* a = Service()) a->LogEvent(name);
}

void Log(const std::string& name, const std::string& parameter, const std::string& value) {
  if (auto* a = Service()) a->LogEvent(name, parameter, value);
}

// Null without a data system; otherwise points at the data system's own record, so changes made
// through it are changes to the stored inventory.
UserInventoryData* Inventory() {
  auto* data = base::Locator<DataSystem>::Instance();
  return data ? &data->Get<UserInventoryData>() : nullptr;
}

}  // namespace

AnalyticsJob::~AnalyticsJob() = default;

// Names are compared exactly, so a button renamed in a scene starts being reported until its entry
// here follows.
const std::vector<std::string>& AnalyticsJob::IgnoreButtonNames() {
  static const std::vector<std::string> names = {"maingame_btn_fill",        "maingame_btn_mark",
                                                 "maingame_btn_dpad_bottom", "maingame_btn_dpad_left",
                                                 "maingame_btn_dpad_right",  "maingame_btn_dpad_top"};
  return names;
}

// 5 needs its own test because it is no multiple of 10, and 0 must be refused because 0 % 10 is 0.
// So 90 and 100 count, 110 does not (110 % 25 is 10), and 125 does.
bool AnalyticsJob::IsMilestone(int count) {
  if (count == 5) return true;
  if (count <= 0) return false;
  return count <= 100 ? count % 10 == 0 : count % 25 == 0;
}

// For size 10 and id "evo-3" the label is "10_evo-3".
std::string AnalyticsJob::LevelLabel(int size, const std::string& levelId) {
  return std::to_string(size) + "_" + levelId;
}

void AnalyticsJob::Execute() {
  // The job holds the only strong reference to the flag, so lock() fails once the job is
  // destroyed. The callback captures a bare this and must test the flag before using it.
  std::weak_ptr<bool> alive = _alive;
  FirebaseInitializer::Init([this, alive] {
    if (alive.lock()) Bind();
  });
}

void AnalyticsJob::Bind() {
  // Running the job twice would otherwise connect each handler again and double the events.
  if (IsBound()) return;
  _connections += SignalHub::Bind<ButtonPressedSignal>(this, &AnalyticsJob::OnButtonPressed);
  _connections += SignalHub::Bind<WinGameSignal>(this, &AnalyticsJob::OnWin);
  // A win has two handlers: OnWin reports the level from the signal, this one checks the number of
  // completed levels.
  _connections += SignalHub::Bind<WinGameSignal>(this, &AnalyticsJob::OnWinMilestone);
  _connections += SignalHub::Bind<LoseGameSignal>(this, &AnalyticsJob::OnLose);
  _connections += SignalHub::Bind<ReplayGameSignal>(this, &AnalyticsJob::OnReplay);
  _connections += SignalHub::Bind<ContinueAdReadySignal>(this, &AnalyticsJob::OnContinueAdReady);
  _connections += SignalHub::Bind<HintAdReadySignal>(this, &AnalyticsJob::OnHintAdReady);
  _connections += SignalHub::Bind<SceneChangedSignal>(this, &AnalyticsJob::OnSceneChanged);
  _connections += Orbi::OnRewardedShown.Connect(base::Action(this, &AnalyticsJob::OnRewardedShown));
  // The only call within this class; completions made later in the run reach the properties when
  // something calls it again.
  UpdateLevelProperties();
}

// Sends full counts, not increments, so repeating the call does no harm. Without level configs
// only "total_completed" is sent.
void AnalyticsJob::UpdateLevelProperties() {
  auto* analytics = Service();
  const UserInventoryData* inventory = Inventory();
  if (!analytics || !inventory) return;
  if (const auto* levels = base::Locator<GameLevelConfigs>::Instance()) {
    for (const auto& pack : levels->levelPacks) {
      int done = 0;
      for (const auto& level : pack.levelConfigs)
        if (level && inventory->IsLevelCompleted(level->id)) ++done;
      analytics->SetUserProperty(pack.id, std::to_string(done));
    }
    // These packs nest one level deeper: a pack holds chains and a chain holds levels, and the
    // count runs over all chains of the pack.
    for (const auto& pack : levels->levelEvoPacks) {
      int done = 0;
      for (const auto& chain : pack.levelConfigs)
        for (const auto& level : chain.levelConfigs)
          if (level && inventory->IsLevelCompleted(level->id)) ++done;
      std::string name = pack.id;
      // A pack id such as "evo-1" is reported as "evo_1"; only the property name changes, not the
      // id in the configs.
      std::replace(name.begin(), name.end(), '-', '_');
      analytics->SetUserProperty(name, std::to_string(done));
    }
  }
  // Counts stored ids without looking at the configs, so it need not equal the sum of the packs.
  analytics->SetUserProperty("total_completed", std::to_string(inventory->completedLevelIds.size()));
}

void AnalyticsJob::TrackSceneChanged(const std::string& sceneName) {
  Log(platform::IAnalytics::kScreenViewEvent, platform::IAnalytics::kScreenNameParameter, sceneName);
}

// The button's own name becomes the event name, so renaming a button also renames its event.
void AnalyticsJob::ButtonPressedAnalytic(const std::string& buttonName) {
  const auto& ignored = IgnoreButtonNames();
  if (std::find(ignored.begin(), ignored.end(), buttonName) != ignored.end()) return;
  Log(buttonName);
}

void AnalyticsJob::WinGameEvent(int size, const std::string& levelId) {
  const std::string label = LevelLabel(size, levelId);
  // The server's report counts wins per pack: "win_pack" names the pack of the "win_game" that follows.
  const auto* levels = base::Locator<GameLevelConfigs>::Instance();
  // An empty pack id, which is also the result without level configs, drops only this event; the
  // two below are still sent.
  if (const std::string pack = levels ? levels->GetLevelPackId(levelId) : std::string(); !pack.empty())
    Log("win_pack", "pack", pack);
  Log("win_game", "level", label);
  // The id's prefix decides: "evo-3" gives "win_game_evo", and other ids give "win_game_normal".
  // It comes on top of "win_game", so adding the two up would count a win twice.
  Log(levelId.starts_with("evo-") ? "win_game_evo" : "win_game_normal", "level", label);
}

void AnalyticsJob::WinGameMilestone() {
  UserInventoryData* inventory = Inventory();
  if (!inventory) return;
  const auto count = base::SaturatingCast<std::int32_t>(inventory->completedLevelIds.size());
  // Only an exact hit counts: a total that goes from 9 straight to 11 reports nothing for 10.
  if (!IsMilestone(count)) return;
  auto& reached = inventory->milestones;
  // A win that leaves the total unchanged, say at 10, would otherwise report the same milestone
  // again.
  if (std::find(reached.begin(), reached.end(), count) != reached.end()) return;
  Log("reach_milestone_" + std::to_string(count));
  reached.push_back(count);
  // Saved so that the mark also holds at the next start.
  inventory->Save(true);
}

void AnalyticsJob::OnLose(const LoseGameSignal& s) { Log("lose_game", "level", LevelLabel(s.size, s.levelId)); }

void AnalyticsJob::OnReplay(const ReplayGameSignal& s) { Log("replay_game", "level", LevelLabel(s.size, s.levelId)); }

void AnalyticsJob::OnContinueAdReady(const ContinueAdReadySignal& s) {
  Log(s.ready ? "ad_reward_continue_ready" : "ad_reward_continue_unavailable");
}

void AnalyticsJob::OnRewardedShown() { Log("ad_reward_shown"); }

void AnalyticsJob::OnHintAdReady(const HintAdReadySignal& s) {
  Log(s.ready ? "ad_reward_hint_ready" : "ad_reward_hint_unavailable");
}

}  // namespace game
