#pragma once
// The rating prompt's popups, shown after the player leaves a level when the prompt is due:
//
//   AskRateGamePopup   "Enjoying Tessel?"  love it → RateGame2Popup, not quite → SendFeedbackPopup
//   RateGamePopup      the store prompt of the old format: rate now or later
//   RateGame2Popup     the same choice, laid out as the follow-up to "love it"
//   SendFeedbackPopup  no thanks, or write to support; either way no more prompts on this version
//
// Every answer saves the rate record (with change notification) before the popup closes.
#include "popups/Popup.h"

namespace engine {
class Node;
}

namespace game {

class AskRateGamePopup : public Popup {
 public:
  AskRateGamePopup() = default;
  AskRateGamePopup(const AskRateGamePopup&) = default;

  // Panel with "txt_title", "txt_message", "buttons/btn_not_quite", "buttons/btn_love_it".
  static AskRateGamePopup* Build(engine::Node* parent);

  void OnLoveit();
  void OnNotQuite();

 protected:
  void Awake() override;
};

class RateGamePopup : public Popup {
 public:
  RateGamePopup() = default;
  RateGamePopup(const RateGamePopup&) = default;

  // Panel with "txt_title", "txt_message", "buttons/btn_later", "buttons/btn_rate".
  static RateGamePopup* Build(engine::Node* parent);

  // Rated for good: opens the store page.
  void OnRate();
  // Asks again after minWinGame more wins and laterTimeToShow more seconds.
  void OnLater();

 protected:
  void Awake() override;
  // Where the two buttons sit under the root.
  virtual const char* ButtonPath(bool rate) const { return rate ? "panel/buttons/btn_rate" : "panel/buttons/btn_later"; }
};

class RateGame2Popup : public RateGamePopup {
 public:
  RateGame2Popup() = default;
  RateGame2Popup(const RateGame2Popup&) = default;

  // Panel with "txt_title", "stars", "txt_message", "btn_rate" above "btn_later".
  static RateGame2Popup* Build(engine::Node* parent);

 protected:
  const char* ButtonPath(bool rate) const override { return rate ? "panel/btn_rate" : "panel/btn_later"; }
};

class SendFeedbackPopup : public Popup {
 public:
  SendFeedbackPopup() = default;
  SendFeedbackPopup(const SendFeedbackPopup&) = default;

  // Panel with "txt_title", "txt_message", "buttons/btn_no", "buttons/btn_send_feedback".
  static SendFeedbackPopup* Build(engine::Node* parent);

  // No more prompts on this version.
  void OnNo();
  // As OnNo, then opens the support mail.
  void OnSendFeedback();

 protected:
  void Awake() override;
};

}  // namespace game
