#pragma once
// A message with a confirm and an optional cancel button (update offer, cross-promotion, clearing
// progress). The popup closes first and then runs the callback, so a callback may open another popup.
#include <functional>
#include <optional>
#include <string>

#include "popups/Popup.h"

namespace engine {
class Node;
}

namespace game {

class ConfirmPopup : public Popup {
 public:
  struct Data {
    std::optional<std::string> message;
    std::string yesString = "Yes";
    // Empty hides the cancel button.
    std::optional<std::string> noString = std::string("No");
    std::function<void()> onYes;
    std::function<void()> onNo;
  };

  ConfirmPopup() = default;
  ConfirmPopup(const ConfirmPopup&) = default;

  // The popup's template: panel, "txt_message", "btn_yes"/"txt_yes", "btn_no"/"txt_no".
  static ConfirmPopup* Build(engine::Node* parent);

  void OnYesPresses();
  void OnNoPressed();

  void OnWillShow() override;

 protected:
  void Awake() override;

 private:
  const Data* GetData() const;
};

// A message and nothing else; its data is the message string itself. Closes on its button.
class NoticePopup : public Popup {
 public:
  NoticePopup() = default;
  NoticePopup(const NoticePopup&) = default;

  // The template: panel, "txt_message", "btn_ok"/"txt_ok".
  static NoticePopup* Build(engine::Node* parent);
  void OnWillShow() override;

 protected:
  void Awake() override;
};

}  // namespace game
