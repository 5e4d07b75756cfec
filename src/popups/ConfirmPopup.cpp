/*
 * Fills two message popups from the data in their Setting and wires their buttons to close them.
 * Build lays out the template, Awake binds the buttons by path, and OnWillShow rewrites the texts
 * for every showing, as an instance can be reused. The node names in Build and the paths used by
 * the other methods must therefore change together.
 */
#include "popups/ConfirmPopup.h"

#include "base/Log.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "style/Style.h"

namespace game {
namespace {

namespace style = style;

void SetText(engine::Node* root, std::string_view path, const std::string& value) {
  if (engine::Node* node = root->Find(path)) {
    if (auto* text = node->GetComponent<engine::ui::Text>()) text->SetText(value);
  }
}

engine::ui::Text* MessageText(engine::Node* panel) {
  auto* text = style::MakeText(panel, "txt_message", "", 54);
  text->Node()->Rect().Stretch();
  // The lower inset of 190 clears the button row, which ends 170 above the panel's bottom edge (50
  // offset plus 120 height).
  text->Node()->Rect().SetOffsetMin({60, 190});
  text->Node()->Rect().SetOffsetMax({-60, -60});
  return text;
}

engine::Node* ButtonRow(engine::Node* panel) {
  auto* row = engine::Node::Create("buttons", panel);
  row->Rect().anchorMin = {0, 0};
  row->Rect().anchorMax = {1, 0};
  row->Rect().pivot = {0.5f, 0};
  row->Rect().anchoredPosition = {0, 50};
  // On the 880 wide panel the row is 800 wide, enough for two 340 buttons and the gap of 40, 720
  // in all.
  row->Rect().sizeDelta = {-80, 120};
  auto* layout = row->AddComponent<engine::ui::HorizontalLayoutGroup>();
  layout->spacing = 40;
  layout->childAlignment = engine::ui::Alignment::MiddleCenter;
  layout->childForceExpandWidth = false;
  layout->childForceExpandHeight = false;
  return row;
}

void Bind(engine::Node* root, std::string_view path, std::function<void()> action) {
  engine::Node* node = root->Find(path);
  auto* button = node ? node->GetComponent<engine::ui::Button>() : nullptr;
  if (!button) {
    base::Log::Error("[Popup] missing button {0} in {1}", std::string(path), root->Name());
    return;
  }
  // Clearing first leaves the given action as the button's only listener, so a repeated bind can't
  // run it twice.
  button->onClick.RemoveAllListeners();
  button->onClick.AddListener(std::move(action));
}

}  // namespace

ConfirmPopup* ConfirmPopup::Build(engine::Node* parent) {
  auto* root = style::MakeRoot("ConfirmPopup", parent);
  auto* panel = style::MakePanel(root, {880, 600});
  MessageText(panel);
  auto* row = ButtonRow(panel);
  style::MakeButton(row, "btn_no", "txt_no", "No", style::kSecondary, {340, 120});
  style::MakeButton(row, "btn_yes", "txt_yes", "Yes", style::kPrimary, {340, 120});
  return root->AddComponent<ConfirmPopup>();
}

void ConfirmPopup::Awake() {
  Bind(Node(), "panel/buttons/btn_yes", [this] { OnYesPresses(); });
  Bind(Node(), "panel/buttons/btn_no", [this] { OnNoPressed(); });
}

const ConfirmPopup::Data* ConfirmPopup::GetData() const { return Setting() ? Setting()->DataAs<Data>() : nullptr; }

void ConfirmPopup::OnWillShow() {
  const Data* data = GetData();
  // Declared outside the branch because data may point to it until the method ends. It shows an
  // empty message with the default Yes and No.
  Data fallback;
  if (!data) {
    base::Log::Warning("[Popup] ConfirmPopup shown without its data");
    data = &fallback;
  }
  // An unset noString and an empty one both end up empty here and hide the button; a caller who
  // leaves the field alone gets "No".
  const std::string no = data->noString.value_or("");
  SetText(Node(), "panel/txt_message", data->message.value_or(""));
  SetText(Node(), "panel/buttons/btn_yes/txt_yes", data->yesString);
  SetText(Node(), "panel/buttons/btn_no/txt_no", no);
  // The cancel button is the parent of its text.
  if (engine::Node* noButton = Node()->Find("panel/buttons/btn_no")) noButton->SetActive(!no.empty());
}

void ConfirmPopup::OnYesPresses() {
  // Copy first: closing may hand this instance to the next showing.
  std::function<void()> onYes = GetData() ? GetData()->onYes : nullptr;
  Hide();
  // A callback is optional, and calling an empty std::function would throw.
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
  MessageText(panel);
  auto* row = ButtonRow(panel);
  style::MakeButton(row, "btn_ok", "txt_ok", "OK", style::kPrimary, {340, 120});
  return root->AddComponent<NoticePopup>();
}

void NoticePopup::Awake() {
  Bind(Node(), "panel/buttons/btn_ok", [this] { Hide(); });
}

void NoticePopup::OnWillShow() {
  std::string message;
  // The message may be stored as a std::string or as a plain C string. For the latter, literal
  // tells whether the type matched and *literal whether the stored pointer is non-null; a null one
  // falls through to the warning and an empty message.
  if (const auto* text = Setting() ? Setting()->DataAs<std::string>() : nullptr) {
    message = *text;
  } else if (const auto* literal = Setting() ? Setting()->DataAs<const char*>() : nullptr; literal && *literal) {
    message = *literal;
  } else {
    base::Log::Warning("[Popup] NoticePopup shown without its message");
  }
  SetText(Node(), "panel/txt_message", message);
}

}  // namespace game
