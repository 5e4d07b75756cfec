#pragma once
// Background boot job: starts the ad layer with the player's consent and, each time the player leaves
// the game screen through the list or next-level action, asks whether the rating prompt is due and
// shows it a quarter of a second later. The prompt itself belongs to the popups; the boot passes the
// way to show it.
//
//   auto ads = std::make_unique<AdJob>([](bool askFirst) { /* AskRateGamePopup or RateGamePopup */ });
#include <functional>
#include <vector>

#include "base/Connection.h"
#include "core/Job.h"
#include "game/Signals.h"

namespace game {

class AdJob : public core::Job {
 public:
  static constexpr double kPromptDelaySeconds = 0.25;
  // useNewFormat: ask whether the player likes the game first; otherwise straight to the store prompt.
  using ShowRatePrompt = std::function<void(bool useNewFormat)>;

  // inEditor: a content-authoring run, where neither ads nor the prompt belong.
  explicit AdJob(ShowRatePrompt showRatePrompt, bool inEditor = false)
      : _showRatePrompt(std::move(showRatePrompt)), _inEditor(inEditor) {}

  std::string Name() const override { return "AdJob"; }

  // The rating check after a departure from the game screen.
  void OnWinGame();

 protected:
  void Execute() override;

 private:
  void OnResultList(const std::vector<ResultListPressedSignal>& signals);
  void OnResultNextLevel(const std::vector<ResultNextLevelPressedSignal>& signals);

  ShowRatePrompt _showRatePrompt;
  bool _inEditor;
  base::Connections _connections;
};

}  // namespace game
