#pragma once
// A message with a confirm and an optional cancel button (update offer, cross-promotion, clearing
// progress). The popup closes first and then runs the callback, so a callback may open another popup.
#include <functional>
#include <optional>
#include <string>
#include <tuple>

#include "popups/Popup.h"

namespace engine {
class Node;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine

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

  struct Parts {
    engine::ui::Text* message = nullptr;
    engine::ui::Button* yes = nullptr;
    engine::ui::Text* yesLabel = nullptr;
    engine::ui::Button* no = nullptr;
    engine::ui::Text* noLabel = nullptr;
    auto Tie() { return std::tie(message, yes, yesLabel, no, noLabel); }
  };

  explicit ConfirmPopup(const Parts& parts) : _parts(parts) {}
  ConfirmPopup(const ConfirmPopup&) = default;

  // The popup's template: panel, "txt_message", "btn_yes"/"txt_yes", "btn_no"/"txt_no".
  static ConfirmPopup* Build(engine::Node* parent);

  void OnYesPresses();
  void OnNoPressed();

  void OnWillShow() override;
  std::vector<std::size_t> MissingParts() override;

 protected:
  void Awake() override;
  void OnCloned(const engine::CloneMap& map) override;

 private:
  const Data* GetData() const;
  Parts _parts;
};

// A message and nothing else; its data is the message string itself. Closes on its button.
class NoticePopup : public Popup {
 public:
  struct Parts {
    engine::ui::Text* message = nullptr;
    engine::ui::Button* ok = nullptr;
    auto Tie() { return std::tie(message, ok); }
  };

  explicit NoticePopup(const Parts& parts) : _parts(parts) {}
  NoticePopup(const NoticePopup&) = default;

  // The template: panel, "txt_message", "btn_ok"/"txt_ok".
  static NoticePopup* Build(engine::Node* parent);
  void OnWillShow() override;
  std::vector<std::size_t> MissingParts() override;

  void OnOkPressed();

 protected:
  void Awake() override;
  void OnCloned(const engine::CloneMap& map) override;

 private:
  Parts _parts;
};

}  // namespace game
