/*
 * Puts together the list of builders that the popup job is constructed with: the common popups
 * first, then the game's own. Each entry only wraps a Build call, so making the list creates no
 * popup; that happens when a builder is called with the node to build under. The list is returned
 * by value and holds no state, so each call gives a fresh one.
 */
#include "scenes/GamePopups.h"

#include "menus/SettingPopup.h"
#include "popups/ChangeHighLightColorPopup.h"
#include "popups/DailyRewardPopup.h"
#include "popups/GameOverPopup.h"
#include "popups/InGameSettingPopup.h"
#include "popups/LevelDetailPopup.h"
#include "popups/NormalModeConfirmPopup.h"
#include "popups/PaperModeConfirmPopup.h"
#include "popups/PauseGamePopup.h"
#include "popups/TipsSelectionPopup.h"
#include "popups/RatePrompt.h"
#include "popups/WatchAdsHintPopup.h"

namespace game {

// To add a popup, include its header and push one more builder; its place in the vector is its
// place in the registration order.
std::vector<PopupSystemJob::PopupBuilder> GamePopups() {
  std::vector<PopupSystemJob::PopupBuilder> popups = PopupSystemJob::CommonPopups();
  // The spelled-out Popup* return type gives every lambda the same signature, whatever pointer
  // type the class's own Build returns.
  popups.push_back([](engine::Node* parent) -> Popup* { return GameOverPopup::Build(parent); });
  popups.push_back([](engine::Node* parent) -> Popup* { return PauseGamePopup::Build(parent); });
  popups.push_back([](engine::Node* parent) -> Popup* { return WatchAdsHintPopup::Build(parent); });
  popups.push_back([](engine::Node* parent) -> Popup* { return InGameSettingPopup::Build(parent); });
  popups.push_back([](engine::Node* parent) -> Popup* { return PaperModeConfirmPopup::Build(parent); });
  popups.push_back([](engine::Node* parent) -> Popup* { return NormalModeConfirmPopup::Build(parent); });
  popups.push_back([](engine::Node* parent) -> Popup* { return ChangeHighLightColorPopup::Build(parent); });
  popups.push_back([](engine::Node* parent) -> Popup* { return LevelDetailPopup::Build(parent); });
  popups.push_back([](engine::Node* parent) -> Popup* { return TipsSelectionPopup::Build(parent); });
  popups.push_back([](engine::Node* parent) -> Popup* { return DailyRewardPopup::Build(parent); });
  popups.push_back([](engine::Node* parent) -> Popup* { return SettingPopup::Build(parent); });
  popups.push_back([](engine::Node* parent) -> Popup* { return AskRateGamePopup::Build(parent); });
  popups.push_back([](engine::Node* parent) -> Popup* { return RateGamePopup::Build(parent); });
  popups.push_back([](engine::Node* parent) -> Popup* { return RateGame2Popup::Build(parent); });
  popups.push_back([](engine::Node* parent) -> Popup* { return SendFeedbackPopup::Build(parent); });
  return popups;
}

}  // namespace game
