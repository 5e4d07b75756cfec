/*
 * Shows the cycle of daily hint rewards as a grid of day cells and pays the current day's amount
 * after the popup has closed. OnWillShow loads the amounts, brings the stored day into range, and
 * has EnsureCells create and place the cells before it fills them. The claim button only hides the
 * popup; OnDidHide then calls Pay, which checks that today's reward is still due, adds the hints,
 * moves the day on and saves. The dailyRewardHints list links the two halves, so the amount paid
 * comes from the list that was shown.
 */
#include "popups/DailyRewardPopup.h"

#include <algorithm>

#include "base/Locator.h"
#include "base/Log.h"
#include "data/DataSystem.h"
#include "records/RemoteConfigData.h"
#include "records/UserInventoryData.h"
#include "engine/Image.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Text.h"
#include "engine/ui/Text.h"
#include "popups/PopupParts.h"
#include "style/Parts.h"
#include "style/Style.h"

namespace game {
namespace {

// Only the width and the initial height come from here; EnsureCells sets the panel's height again
// for the actual number of rows.
constexpr engine::Vec2 kPanelSize{940, 1400};
constexpr engine::Vec2 kCellSize{380, 120};
constexpr float kCellGap = 22;
// Room above the cells (title, today's amount), below them (note, button) and around them.
constexpr float kCellsTop = 290, kCellsBottom = 300, kCellsMargin = 30;

// Expects a day counted from 1: DayText(1, 1) gives "Day 1: 1 hint" and DayText(3, 2) gives "Day
// 3: 2 hints".
std::string DayText(int day, int amount) {
  return "Day " + std::to_string(day) + ": " + std::to_string(amount) + (amount == 1 ? " hint" : " hints");
}

// The cycle position as a list index, also for a negative day from a damaged record.
std::size_t Wrap(std::int32_t day, std::size_t n) {
  // In C++ the remainder of a negative number is negative or zero, hence the added m and the
  // second remainder. With n = 7, day -1 gives -1 + 7 = 6 and day 9 gives 2. n must not be zero.
  // The 64-bit type keeps the sum from overflowing.
  const auto m = static_cast<std::int64_t>(n);
  return static_cast<std::size_t>(((static_cast<std::int64_t>(day) % m) + m) % m);
}

}  // namespace

void DailyRewardCell::OnCloned(const engine::CloneMap& map) { style::RemapParts(_parts, map); }

// Today gets its own tint at full opacity, Received is white at half opacity, and Normal is plain
// white.
void DailyRewardCell::SetState(State state) {
  _state = state;
  engine::Color color = state == State::Today ? style::kDailyToday : engine::Color::White();
  color.a = state == State::Received ? 0.5f : 1.0f;
  if (_parts.image) _parts.image->color = color;
  // The label is ink on the light tile; only its opacity follows the state.
  if (_parts.text) _parts.text->color.a = color.a;
}

void DailyRewardCell::SetText(const std::string& text) {
  if (_parts.text) _parts.text->SetText(text);
}

// Returns a reference, so the empty fallback is static and outlives the call.
const std::string& DailyRewardCell::Text() const {
  static const std::string kEmpty;
  return _parts.text ? _parts.text->GetText() : kEmpty;
}

DailyRewardPopup* DailyRewardPopup::Build(engine::Node* parent) {
  auto* root = style::MakeRoot("DailyRewardPopup", parent);
  auto* panel = style::MakePanel(root, kPanelSize);
  Parts p;
  p.panel = panel;

  auto* title = style::MakeText(panel, "txt_title", "Daily reward", 80);
  title->bold = true;
  title->Node()->Rect().anchorMin = title->Node()->Rect().anchorMax = {0.5f, 1};
  title->Node()->Rect().anchoredPosition = {0, -110};
  title->Node()->Rect().sizeDelta = {800, 110};

  auto* reward = p.reward = style::MakeText(panel, "txt_reward", "", 54, style::kPrimary);
  reward->bold = true;
  reward->Node()->Rect().anchorMin = reward->Node()->Rect().anchorMax = {0.5f, 1};
  reward->Node()->Rect().anchoredPosition = {0, -215};
  reward->Node()->Rect().sizeDelta = {820, 80};

  auto* cells = p.cells = engine::Node::Create("cells", panel);
  cells->Rect().Stretch();
  // The cell area is inset by the same top and bottom amounts that EnsureCells adds to the panel
  // height, so it grows along with the panel.
  cells->Rect().SetOffsetMin({60, kCellsBottom});
  cells->Rect().SetOffsetMax({-60, -kCellsTop});

  // The tile of one day; a cell's image is the tile, tinted by its state.
  auto* cell = engine::Node::Create(DailyRewardCell::kTemplateName, cells);
  cell->Rect().anchorMin = cell->Rect().anchorMax = {0.5f, 1};
  cell->Rect().pivot = {0.5f, 1};
  cell->Rect().sizeDelta = kCellSize;
  auto* shadow = engine::Node::Create("img_shadow", cell);
  shadow->Rect().Stretch();
  shadow->Rect().SetOffsetMin({-4, -8});
  shadow->Rect().SetOffsetMax({4, 0});
  auto* shadowImg = shadow->AddComponent<engine::Image>(style::RoundedSprite(), style::kShadow);
  shadowImg->type = engine::Image::Type::Sliced;
  shadowImg->raycastTarget = false;
  auto* tile = engine::Node::Create("img_cell", cell);
  tile->Rect().Stretch();
  auto* tileImg = tile->AddComponent<engine::Image>(style::RoundedSprite());
  tileImg->type = engine::Image::Type::Sliced;
  tileImg->raycastTarget = false;
  auto* day = style::MakeText(cell, "txt_day", "", 46);
  day->Node()->Rect().Stretch();
  day->Node()->Rect().SetOffsetMin({20, 0});
  day->Node()->Rect().SetOffsetMax({-20, 0});
  p.cellTemplate = cell->AddComponent<DailyRewardCell>(DailyRewardCell::Parts{tileImg, day});
  // The template itself stays hidden; EnsureCells clones it and activates the clones it needs.
  cell->SetActive(false);

  auto* note =
      style::MakeText(panel, "txt_note", "Come back tomorrow for the next day's hints.", 40, style::kSecondary);
  note->Node()->Rect().anchorMin = note->Node()->Rect().anchorMax = {0.5f, 0};
  note->Node()->Rect().anchoredPosition = {0, 250};
  note->Node()->Rect().sizeDelta = {820, 60};

  auto* claim = p.claim = style::MakeButton(panel, "btn_claim", "txt_claim", "Claim", style::kPrimary, {440, 130});
  claim->Node()->Rect().anchorMin = claim->Node()->Rect().anchorMax = {0.5f, 0};
  claim->Node()->Rect().anchoredPosition = {0, 120};
  return root->AddComponent<DailyRewardPopup>(p);
}

void DailyRewardPopup::Awake() {
  popup_parts::Bind(_parts.claim, [this] { OnClaimPressed(); });
}

void DailyRewardPopup::OnCloned(const engine::CloneMap& map) { style::RemapParts(_parts, map); }
std::vector<std::size_t> DailyRewardPopup::MissingParts() { return style::MissingParts(_parts, Node()); }

// Paid when the popup has gone (OnDidHide).
void DailyRewardPopup::OnClaimPressed() { Hide(); }

// Gives the amounts for one cycle, with two guarantees that callers rely on: the list is not
// empty, so it can be used as a divisor and indexed, and no amount is negative.
std::vector<std::int32_t> DailyRewardPopup::RewardHints() {
  std::vector<std::int32_t> hints;
  if (auto* data = base::Locator<DataSystem>::Instance())
    hints = data->Get<RemoteConfigData>().ingameHint.dailyRewardHints;
  if (hints.empty()) {
    // A remote value may be an empty list; the cycle needs at least one day.
    base::Log::Warning("[DailyReward] No daily reward amounts configured; using the built-in ones");
    hints = InGameHintConfig().dailyRewardHints;
  }
  // A negative amount would otherwise take hints away from the player when paid.
  for (auto& h : hints) h = std::max<std::int32_t>(h, 0);
  return hints;
}

// Makes sure at least count cells exist, then sizes the panel and places the cells. Cells are kept
// between showings and only added, so a shorter cycle hides the surplus instead of destroying it.
void DailyRewardPopup::EnsureCells(std::size_t count) {
  engine::Node* root = _parts.cells;
  engine::Node* cellTemplate = _parts.cellTemplate ? _parts.cellTemplate->Node() : nullptr;
  if (!root || !cellTemplate) {
    base::Log::Error("[DailyReward] DailyRewardPopup has no cells to fill");
    return;
  }
  while (_cells.size() < count) {
    engine::Node* node = engine::Instantiate(*cellTemplate, root);
    // The number is taken before the push, so the suffix matches the cell's index in _cells,
    // starting at 0.
    node->SetName(DailyRewardCell::kTemplateName + std::string("_") + std::to_string(_cells.size()));
    _cells.push_back(node->GetComponent<DailyRewardCell>());
  }
  // One column for a short cycle, two side by side for a longer one; the panel grows with the rows.
  const bool twoColumns = count > 5;
  // Rounds up for an odd count: 7 cells need 4 rows.
  const int rows = twoColumns ? static_cast<int>((count + 1) / 2) : static_cast<int>(count);
  // A single column is as wide as two columns with their gap, 782 units, so both layouts fill the
  // same width.
  const float width = twoColumns ? kCellSize.x : kCellSize.x * 2 + kCellGap;
  // Cells are 140 high for up to five rows and 110 beyond that, which takes at least 11 cells in
  // two columns.
  const float height = rows > 5 ? kCellSize.y - 10 : kCellSize.y + 20;
  // Row heights plus the gaps between them. Seven cells use 4 * 140 + 3 * 22 = 626, which makes
  // the panel 290 + 300 + 626 + 60 = 1276 high.
  const float used = static_cast<float>(rows) * height + kCellGap * static_cast<float>(std::max(rows - 1, 0));
  const float top = kCellsMargin;
  if (engine::Node* panel = _parts.panel)
    panel->Rect().sizeDelta.y = kCellsTop + kCellsBottom + used + 2 * kCellsMargin;
  for (std::size_t i = 0; i < _cells.size(); ++i) {
    engine::Node* node = _cells[i]->Node();
    // Done for surplus cells as well, before they are skipped, so that cells from a longer cycle
    // disappear.
    node->SetActive(i < count);
    if (i >= count) continue;
    const int row = twoColumns ? static_cast<int>(i / 2) : static_cast<int>(i);
    // A lone last cell of two columns goes in the middle.
    const bool alone = twoColumns && i % 2 == 0 && i + 1 == count;
    // Column centres lie at -201 and 201, which leaves the 22 unit gap between cells 380 wide. A
    // single column and a lone last cell use 0.
    const float x = twoColumns && !alone ? (i % 2 == 0 ? -1.0f : 1.0f) * (kCellSize.x + kCellGap) / 2 : 0.0f;
    node->Rect().sizeDelta = {width, height};
    // y runs downwards from the top of the cell area. With cells 140 high, row 3 starts at -30 - 3
    // * 162 = -516.
    node->Rect().anchoredPosition = {x, -top - static_cast<float>(row) * (height + kCellGap)};
  }
}

void DailyRewardPopup::OnWillShow() {
  // Kept in the member because Pay reads it after the popup has closed.
  dailyRewardHints = RewardHints();
  const std::size_t n = dailyRewardHints.size();
  auto* data = base::Locator<DataSystem>::Instance();
  std::size_t day = 0;
  if (data) {
    auto& inventory = data->Get<UserInventoryData>();
    day = Wrap(inventory.dailyRewardDay, n);
    // Writes the wrapped day back to the record in memory; the Save call comes in Pay.
    inventory.dailyRewardDay = static_cast<std::int32_t>(day);
  } else {
    base::Log::Warning("[DailyReward] No data system; showing the first day");
  }
  const std::size_t count = std::min<std::size_t>(n, kMaxCells);
  EnsureCells(count);
  // The second condition covers a popup without a cell template, where EnsureCells returns early
  // and _cells may hold fewer than count.
  for (std::size_t k = 0; k < count && k < _cells.size(); ++k) {
    DailyRewardCell* cell = _cells[k];
    // In a cycle longer than kMaxCells the current day may lie past the last cell; then every cell
    // shows as received.
    cell->SetState(k == day  ? DailyRewardCell::State::Today
                   : k < day ? DailyRewardCell::State::Received
                             : DailyRewardCell::State::Normal);
    cell->SetText(DayText(static_cast<int>(k + 1), dailyRewardHints[k % n]));
  }
  // Indexed by the real day rather than by cell, so the amount is right even when today's cell is
  // not among those shown.
  const int amount = dailyRewardHints[day];
  popup_parts::SetText(_parts.reward, "+" + std::to_string(amount) + (amount == 1 ? " hint today" : " hints today"));
}

// Runs each text a showing can need through the labels ahead of time and puts the old text back
// afterwards. It builds strings in the same form as OnWillShow, so a change of wording there must
// be repeated here.
void DailyRewardPopup::WarmShowTexts() {
  auto warm = [](engine::ui::Text* text, const std::string& value) {
    if (!text) return;
    // A copy, not a reference, because the next SetText may change the string GetText refers to.
    const std::string kept = text->GetText();
    text->SetText(value);
    text->Refresh();
    text->SetText(kept);
  };
  const std::vector<std::int32_t> hints = RewardHints();
  // Uses the template's label, so this works before EnsureCells has created a cell.
  engine::ui::Text* cellText =
      _parts.cellTemplate ? _parts.cellTemplate->Node()->GetComponentInChildren<engine::ui::Text>(true) : nullptr;
  const std::size_t count = std::min<std::size_t>(hints.size(), kMaxCells);
  for (std::size_t k = 0; k < count; ++k) {
    warm(cellText, DayText(static_cast<int>(k + 1), hints[k]));
    warm(_parts.reward, "+" + std::to_string(hints[k]) + (hints[k] == 1 ? " hint today" : " hints today"));
  }
}

// Pays whichever way the popup was closed, not only after a press on the claim button.
void DailyRewardPopup::OnDidHide() { Pay(); }

void DailyRewardPopup::Pay() {
  auto* data = base::Locator<DataSystem>::Instance();
  if (!data) {
    base::Log::Error("[DailyReward] No data system; the reward is not paid");
    return;
  }
  auto& inventory = data->Get<UserInventoryData>();
  // A second showing on the same day (two openers racing, a clock set back) pays nothing.
  if (!inventory.CanReceiveDailyReward()) {
    base::Log::Warning("[DailyReward] Already received today; nothing paid");
    return;
  }
  // Covers a Pay call without an earlier OnWillShow that filled the list.
  if (dailyRewardHints.empty()) dailyRewardHints = RewardHints();
  const std::size_t n = dailyRewardHints.size();
  // Wrapped again because the record is read afresh and must be a valid index into this list.
  const std::size_t day = Wrap(inventory.dailyRewardDay, n);
  // The order matters: add the hints, mark today as received, move the day on, and save last so
  // that one Save covers all three changes.
  inventory.AddHints(dailyRewardHints[day]);
  inventory.ReceiveDailyReward();
  // After the last day the cycle starts over: with 7 amounts, day 6 is followed by (6 + 1) % 7 =
  // 0.
  inventory.dailyRewardDay = static_cast<std::int32_t>((day + 1) % n);
  // Logs the day counted from 1, matching the cell labels.
  base::Log::Info("[DailyReward] Paid {0} hints for day {1}", dailyRewardHints[day], day + 1);
  inventory.Save();
}

}  // namespace game
