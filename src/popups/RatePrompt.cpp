/*
 * Builds the rating popups as node trees and turns button taps into changes of the saved rate
 * record. A Build function lays out the nodes and hands the button pointers to the component,
 * Awake binds those buttons to the handlers, and OnCloned repoints them when a popup is copied
 * from its template. The first popup only branches: it closes and opens one of two follow-ups, and
 * these write the outcome. Handlers fetch the data system at the moment of the tap, and when there
 * is none they skip the saving but still close the popup.
 */
#include "popups/RatePrompt.h"

#include "base/Log.h"
#include "core/DateTimeExt.h"
#include "data/DataSystem.h"
#include "records/RemoteConfigData.h"
#include "data/UserRateData.h"
#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/AppInfo.h"
#include "platform/Url.h"
#include "popups/PopupParts.h"
#include "popups/PopupSystem.h"
#include "services/SupportMail.h"
#include "style/Parts.h"
#include "style/Style.h"

namespace game {

namespace parts = popup_parts;

namespace {

// Null when no data system is available, so callers must check before writing; who is handed on to
// the lookup to tell it which popup asked.
UserRateData* RateRecord(const char* who) {
  DataSystem* data = parts::Records(who);
  return data ? &data->Get<UserRateData>() : nullptr;
}

// Five gold tiles in a row, the game's mosaic look for "five stars".
void MakeStars(engine::Node* panel, float top) {
  // Anchor and pivot both sit at the top centre, so top is the distance from the panel's upper
  // edge down to the row. With top 190 the row covers 190 to 280.
  auto* row = engine::Node::Create("stars", panel);
  row->Rect().anchorMin = row->Rect().anchorMax = {0.5f, 1};
  row->Rect().pivot = {0.5f, 1};
  row->Rect().anchoredPosition = {0, -top};
  // Five tiles of 90 with four gaps of 24 make 546, the exact width that the positions in the loop
  // fill. Tile size, gap and count are repeated there and must change together.
  row->Rect().sizeDelta = {5 * 90 + 4 * 24, 90};
  for (int i = 0; i < 5; ++i) {
    auto* star = engine::Node::Create("star" + std::to_string(i), row);
    star->Rect().anchorMin = star->Rect().anchorMax = {0, 0.5f};
    star->Rect().pivot = {0, 0.5f};
    // Each step is tile plus gap, 114, so the tiles start at 0, 114, 228, 342 and 456, and the
    // last slot ends at 546.
    star->Rect().anchoredPosition = {i * (90.0f + 24), 0};
    star->Rect().sizeDelta = {90, 90};
    star->Rect().localRotation = 45;
    auto* image = star->AddComponent<engine::Image>(style::RoundedSprite(), style::kGold);
    // Decoration only, so it must not take taps.
    image->raycastTarget = false;
  }
}

}  // namespace

// --- AskRateGamePopup

AskRateGamePopup* AskRateGamePopup::Build(engine::Node* parent) {
  auto* root = style::MakeRoot("AskRateGamePopup", parent);
  auto* panel = style::MakePanel(root, {880, 640});
  parts::MakeTitle(panel, "Enjoying Tessel?");
  parts::MakeMessage(panel, "txt_message", 170, 230, 50)->SetText("Tell us how the puzzles are treating you so far.");
  auto* row = parts::MakeButtonRow(panel, 60, 130);
  AskRateGamePopup::Parts p;
  p.notQuite = style::MakeButton(row, "btn_not_quite", "txt_not_quite", "Not quite", style::kSecondary, {340, 130});
  p.loveIt = style::MakeButton(row, "btn_love_it", "txt_love_it", "Love it!", style::kPrimary, {340, 130});
  // The component comes last because its Parts need the finished buttons.
  return root->AddComponent<AskRateGamePopup>(p);
}

// Handlers capture this, so each instance has to bind its own buttons; a binding made on another
// instance would act on that other popup.
void AskRateGamePopup::Awake() {
  parts::Bind(_parts.loveIt, [this] { OnLoveit(); });
  parts::Bind(_parts.notQuite, [this] { OnNotQuite(); });
}

// The copy constructor copies the raw button pointers, which still name the source's buttons.
// Remapping moves them to the matching nodes of the copy.
void AskRateGamePopup::OnCloned(const engine::CloneMap& map) { style::RemapParts(_parts, map); }
std::vector<std::size_t> AskRateGamePopup::MissingParts() { return style::MissingParts(_parts, Node()); }

// Neither answer here touches the rate record; the popup opened next does. This one hides first,
// so the request to show the follow-up comes after its own closing has begun. Without a popup
// system the prompt just closes.
void AskRateGamePopup::OnLoveit() {
  Hide();
  if (auto* popups = parts::Popups("AskRateGamePopup")) popups->Show<RateGame2Popup>();
}

void AskRateGamePopup::OnNotQuite() {
  Hide();
  if (auto* popups = parts::Popups("AskRateGamePopup")) popups->Show<SendFeedbackPopup>();
}

// --- RateGamePopup and RateGame2Popup

RateGamePopup* RateGamePopup::Build(engine::Node* parent) {
  auto* root = style::MakeRoot("RateGamePopup", parent);
  auto* panel = style::MakePanel(root, {880, 680});
  parts::MakeTitle(panel, "Rate Tessel");
  parts::MakeMessage(panel, "txt_message", 170, 230, 48)
      ->SetText("If the puzzles make you smile, a rating in the store helps other players find them.");
  auto* row = parts::MakeButtonRow(panel, 60, 130);
  Parts p;
  p.later = style::MakeButton(row, "btn_later", "txt_later", "Later", style::kSecondary, {340, 130});
  p.rate = style::MakeButton(row, "btn_rate", "txt_rate", "Rate now", style::kPrimary, {340, 130});
  return root->AddComponent<RateGamePopup>(p);
}

// Differs from its base only in layout. Parts, Awake, the clone remapping and both handlers are
// inherited, so a change to OnRate or OnLater affects both store prompts.
RateGame2Popup* RateGame2Popup::Build(engine::Node* parent) {
  auto* root = style::MakeRoot("RateGame2Popup", parent);
  auto* panel = style::MakePanel(root, {880, 900});
  parts::MakeTitle(panel, "Glad you like it!");
  MakeStars(panel, 190);
  parts::MakeMessage(panel, "txt_message", 310, 370, 48)
      ->SetText("Would you tell others with a rating in the store? It takes a moment and helps us a lot.");
  Parts p;
  auto* rate = p.rate = style::MakeButton(panel, "btn_rate", "txt_rate", "Rate Tessel", style::kPrimary, {600, 130});
  rate->Node()->Rect().anchorMin = rate->Node()->Rect().anchorMax = {0.5f, 0};
  // The offsets from the panel's bottom edge are 140 apart. With centred pivots the halves of the
  // two buttons need 65 + 55 = 120 of that, which leaves a gap of 20; a taller button needs new
  // offsets.
  rate->Node()->Rect().anchoredPosition = {0, 235};
  auto* later = p.later =
      style::MakeButton(panel, "btn_later", "txt_later", "Maybe later", style::kSecondary, {600, 110});
  later->Node()->Rect().anchorMin = later->Node()->Rect().anchorMax = {0.5f, 0};
  later->Node()->Rect().anchoredPosition = {0, 95};
  return root->AddComponent<RateGame2Popup>(p);
}

void RateGamePopup::Awake() {
  parts::Bind(_parts.rate, [this] { OnRate(); });
  parts::Bind(_parts.later, [this] { OnLater(); });
}

void RateGamePopup::OnCloned(const engine::CloneMap& map) { style::RemapParts(_parts, map); }
std::vector<std::size_t> RateGamePopup::MissingParts() { return style::MissingParts(_parts, Node()); }

void RateGamePopup::OnRate() {
  if (DataSystem* data = parts::Records("RateGamePopup")) {
    auto& rate = data->Get<UserRateData>();
    // The status is saved before the store opens, because opening the link may take the player out
    // of the app.
    rate.status = RateStatus::Rated;
    rate.Save();
    const std::string url = data->Get<RemoteConfigData>().rate.RateUrl(platform::AppInfo::IsAndroid());
    // The address comes from the remote config for the current platform and may be empty; then
    // nothing opens and only a warning is logged.
    if (url.empty()) {
      base::Log::Warning("[Rate] No store page for this platform");
    } else {
      platform::Url::Open(url);
    }
  }
  Hide();
}

void RateGamePopup::OnLater() {
  if (DataSystem* data = parts::Records("RateGamePopup")) {
    auto& rate = data->Get<UserRateData>();
    // Both limits start over: the win count returns to zero, and the time stored is a moment in
    // the future rather than now. With a clock of 1,000,000 and laterTimeToShow of 86,400,
    // lastShowTime becomes 1,086,400, so code that reads it must not take it for the time of the
    // last prompt.
    rate.winGame = 0;
    rate.lastShowTime = core::DateTimeExt::UnixSeconds() + data->Get<RemoteConfigData>().rate.laterTimeToShow;
    rate.Save();
  }
  Hide();
}

// --- SendFeedbackPopup

SendFeedbackPopup* SendFeedbackPopup::Build(engine::Node* parent) {
  auto* root = style::MakeRoot("SendFeedbackPopup", parent);
  auto* panel = style::MakePanel(root, {880, 680});
  parts::MakeTitle(panel, "Help us improve");
  parts::MakeMessage(panel, "txt_message", 170, 230, 48)
      ->SetText("What could be better? Send us a short note and we will read every word.");
  auto* row = parts::MakeButtonRow(panel, 60, 130);
  Parts p;
  p.no = style::MakeButton(row, "btn_no", "txt_no", "No, thanks", style::kSecondary, {340, 130});
  p.sendFeedback =
      style::MakeButton(row, "btn_send_feedback", "txt_send_feedback", "Write to us", style::kPrimary, {340, 130});
  return root->AddComponent<SendFeedbackPopup>(p);
}

void SendFeedbackPopup::Awake() {
  parts::Bind(_parts.no, [this] { OnNo(); });
  parts::Bind(_parts.sendFeedback, [this] { OnSendFeedbackPressed(); });
}

void SendFeedbackPopup::OnCloned(const engine::CloneMap& map) { style::RemapParts(_parts, map); }
std::vector<std::size_t> SendFeedbackPopup::MissingParts() { return style::MissingParts(_parts, Node()); }

void SendFeedbackPopup::OnNo() {
  // A missing record skips the save, yet the popup still hides so that the player is never stuck
  // in it.
  if (UserRateData* rate = RateRecord("SendFeedbackPopup")) {
    rate->status = RateStatus::WaiveOnThisVersion;
    rate->Save();
  }
  Hide();
}

void SendFeedbackPopup::OnSendFeedbackPressed() {
  // Runs first so that the waiver is saved and the popup is closing before the mail link leads out
  // of the app. Writing to support therefore counts the same as declining.
  OnNo();
  platform::Url::Open(SupportMailLink());
}

}  // namespace game
