#pragma once
// The rating prompt's popups, shown after the player leaves a level when the prompt is due:
//
//   AskRateGamePopup   "Enjoying Tessel?"  love it → RateGame2Popup, not quite → SendFeedbackPopup
//   RateGamePopup      the store prompt of the old format: rate now or later
//   RateGame2Popup     the same choice, laid out as the follow-up to "love it"
//   SendFeedbackPopup  no thanks, or write to support; either way no more prompts on this version
//
// Every answer saves the rate record (with change notification) before the popup closes.
#include <tuple>

#include "popups/Popup.h"

namespace engine {
class CloneMap;
class Node;
namespace ui {
class Button;
}  // namespace ui
}  // namespace engine

namespace game {

class AskRateGamePopup : public Popup {
 public:
  struct Parts {
    engine::ui::Button* notQuite = nullptr;
    engine::ui::Button* loveIt = nullptr;
    auto Tie() { return std::tie(notQuite, loveIt); }
  };

  explicit AskRateGamePopup(const Parts& parts) : _parts(parts) {}
  AskRateGamePopup(const AskRateGamePopup&) = default;

  // Panel with "txt_title", "txt_message", "buttons/btn_not_quite", "buttons/btn_love_it".
  static AskRateGamePopup* Build(engine::Node* parent);

  void OnLoveit();
  void OnNotQuite();
  std::vector<std::size_t> MissingParts() override;

 protected:
  void Awake() override;
  void OnCloned(const engine::CloneMap& map) override;

 private:
  Parts _parts;
};

class RateGamePopup : public Popup {
 public:
  struct Parts {
    engine::ui::Button* rate = nullptr;
    engine::ui::Button* later = nullptr;
    auto Tie() { return std::tie(rate, later); }
  };

  explicit RateGamePopup(const Parts& parts) : _parts(parts) {}
  RateGamePopup(const RateGamePopup&) = default;

  // Panel with "txt_title", "txt_message", "buttons/btn_later", "buttons/btn_rate".
  static RateGamePopup* Build(engine::Node* parent);

  // Rated for good: opens the store page.
  void OnRate();
  // Asks again after minWinGame more wins and laterTimeToShow more seconds.
  void OnLater();
  std::vector<std::size_t> MissingParts() override;

 protected:
  void Awake() override;
  void OnCloned(const engine::CloneMap& map) override;

 private:
  Parts _parts;
};

class RateGame2Popup : public RateGamePopup {
 public:
  explicit RateGame2Popup(const Parts& parts) : RateGamePopup(parts) {}
  RateGame2Popup(const RateGame2Popup&) = default;

  // Panel with "txt_title", "stars", "txt_message", "btn_rate" above "btn_later".
  static RateGame2Popup* Build(engine::Node* parent);
};

class SendFeedbackPopup : public Popup {
 public:
  struct Parts {
    engine::ui::Button* no = nullptr;
    engine::ui::Button* sendFeedback = nullptr;
    auto Tie() { return std::tie(no, sendFeedback); }
  };

  explicit SendFeedbackPopup(const Parts& parts) : _parts(parts) {}
  SendFeedbackPopup(const SendFeedbackPopup&) = default;

  // Panel with "txt_title", "txt_message", "buttons/btn_no", "buttons/btn_send_feedback".
  static SendFeedbackPopup* Build(engine::Node* parent);

  // No more prompts on this version.
  void OnNo();
  // As OnNo, then opens the support mail.
  void OnSendFeedbackPressed();
  std::vector<std::size_t> MissingParts() override;

 protected:
  void Awake() override;
  void OnCloned(const engine::CloneMap& map) override;

 private:
  Parts _parts;
};

}  // namespace game
