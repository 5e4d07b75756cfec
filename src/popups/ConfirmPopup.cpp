/*
 * Implements two message popups: one with yes and no buttons that run callbacks, and one with a
 * single OK button. Both read their content from the popup's Setting in OnWillShow, so one built
 * instance can serve showings with different texts. Missing data is logged as a warning and the
 * popup still appears with fallback text.
 */
#include "popups/ConfirmPopup.h"

#include "base/Log.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "popups/PopupParts.h"
#include "style/Parts.h"
#include "style/Style.h"

namespace game {

namespace parts = popup_parts;

namespace {

// Shared by both Build methods, so the two popups place their message alike.
engine::ui::Text* MessageText(engine::Node* panel) { return parts::MakeMessage(panel, "txt_message", 60, 190, 54); }

}  // namespace

ConfirmPopup* ConfirmPopup::Build(engine::Node* parent) {
  auto* root = style::MakeRoot("ConfirmPopup", parent);
  auto* panel = style::MakePanel(root, {880, 600});
  Parts p;
  p.message = MessageText(panel);
  auto* row = parts::MakeButtonRow(panel, 50, 120);
  p.no = style::MakeButton(row, "btn_no", "txt_no", "No", style::kSecondary, {340, 120});
  p.yes = style::MakeButton(row, "btn_yes", "txt_yes", "Yes", style::kPrimary, {340, 120});
  // OnWillShow rewrites both captions at each showing, so the labels are kept as parts next to
  // their buttons.
  p.noLabel = style::ButtonLabel(p.no);
  p.yesLabel = style::ButtonLabel(p.yes);
  return root->AddComponent<ConfirmPopup>(p);
}

void ConfirmPopup::Awake() {
  parts::Bind(_parts.yes, [this] { OnYesPresses(); });
  parts::Bind(_parts.no, [this] { OnNoPressed(); });
}

void ConfirmPopup::OnCloned(const engine::CloneMap& map) { style::RemapParts(_parts, map); }
std::vector<std::size_t> ConfirmPopup::MissingParts() { return style::MissingParts(_parts, Node()); }

// The result points into the current Setting and is null without one; read it before Hide, not
// after.
const ConfirmPopup::Data* ConfirmPopup::GetData() const { return Setting() ? Setting()->DataAs<Data>() : nullptr; }

void ConfirmPopup::OnWillShow() {
  const Data* data = GetData();
  // Declared outside the if because data may point to it until the end of the method. Its defaults
  // give an empty message with "Yes" and "No".
  Data fallback;
  if (!data) {
    base::Log::Warning("[Popup] ConfirmPopup shown without its data");
    data = &fallback;
  }
  // An unset noString counts as empty, so it hides the button too.
  const std::string no = data->noString.value_or("");
  parts::SetText(_parts.message, data->message.value_or(""));
  parts::SetText(_parts.yesLabel, data->yesString);
  parts::SetText(_parts.noLabel, no);
  // Set in both directions, since an earlier showing may have left the button hidden.
  if (_parts.no) _parts.no->Node()->SetActive(!no.empty());
}

void ConfirmPopup::OnYesPresses() {
  // Copy first: closing may hand this instance to the next showing.
  std::function<void()> onYes = GetData() ? GetData()->onYes : nullptr;
  // Only the local copy is used from here on. An empty callback means the button just closes the
  // popup.
  Hide();
  if (onYes) onYes();
}

void ConfirmPopup::OnNoPressed() {
  // Copied before Hide for the same reason as in OnYesPresses.
  std::function<void()> onNo = GetData() ? GetData()->onNo : nullptr;
  Hide();
  if (onNo) onNo();
}

NoticePopup* NoticePopup::Build(engine::Node* parent) {
  auto* root = style::MakeRoot("NoticePopup", parent);
  auto* panel = style::MakePanel(root, {880, 560});
  Parts p;
  p.message = MessageText(panel);
  auto* row = parts::MakeButtonRow(panel, 50, 120);
  p.ok = style::MakeButton(row, "btn_ok", "txt_ok", "OK", style::kPrimary, {340, 120});
  return root->AddComponent<NoticePopup>(p);
}

void NoticePopup::Awake() {
  parts::Bind(_parts.ok, [this] { OnOkPressed(); });
}
void NoticePopup::OnOkPressed() { Hide(); }

void NoticePopup::OnCloned(const engine::CloneMap& map) { style::RemapParts(_parts, map); }
std::vector<std::size_t> NoticePopup::MissingParts() { return style::MissingParts(_parts, Node()); }

void NoticePopup::OnWillShow() {
  std::string message;
  // The message may arrive as a std::string or as a plain C string, and each type has to be asked
  // for separately. A null C string falls through to the warning, while an empty std::string is
  // accepted silently.
  if (const auto* text = Setting() ? Setting()->DataAs<std::string>() : nullptr) {
    message = *text;
  } else if (const auto* literal = Setting() ? Setting()->DataAs<const char*>() : nullptr; literal && *literal) {
    message = *literal;
  } else {
    base::Log::Warning("[Popup] NoticePopup shown without its message");
  }
  parts::SetText(_parts.message, message);
}

}  // namespace game
