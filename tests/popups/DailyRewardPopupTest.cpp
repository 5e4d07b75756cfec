/*
 * Checks the daily reward popup against a clock that the tests set by hand. Opening it wraps the
 * stored day into the configured cycle and draws one cell per day; closing it pays today's amount,
 * advances the cycle and records the UTC day. A second showing on a paid day, or on any earlier
 * day, pays nothing. Amounts come from RemoteConfigData, so a test sets them before opening the
 * popup.
 */
#include "popups/DailyRewardPopup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DateTimeExt.h"
#include "records/RemoteConfigData.h"
#include "engine/Image.h"
#include "TutorialFixture.h"
#include "style/Style.h"

namespace game {
namespace {

constexpr std::int64_t kDay = 86400;
// 2024-03-10 23:59:59 UTC: one second before a new UTC day.
constexpr std::int64_t kLastSecond = 19792 * kDay + kDay - 1;

class DailyRewardPopupTest : public testing::TutorialFixture {
 protected:
  void SetUp() override {
    TutorialFixture::SetUp();
    clock.Set(kLastSecond);
  }

  // Returns null when the popup on top is of another type.
  DailyRewardPopup* Open() {
    system->Show<DailyRewardPopup>();
    Settle();
    return dynamic_cast<DailyRewardPopup*>(system->Top());
  }
  void Claim(DailyRewardPopup* popup) {
    TapNode(popup->Node()->Find("panel/btn_claim"));
    Settle();
  }
  void SetHints(std::vector<std::int32_t> hints) {
    data->Get<RemoteConfigData>().ingameHint.dailyRewardHints = std::move(hints);
  }
  // The day number follows the clock set by the test, in the same unit as lastReceiveDailyReward.
  static std::int32_t Today() { return static_cast<std::int32_t>(core::DateTimeExt::DaysSinceEpoch()); }

  testing::FixedClock clock{kLastSecond};
};

TEST_F(DailyRewardPopupTest, ShowsTheCycleWithTodayHighlightedAndPaysTodaysAmountOnClosing) {
  SetHints({1, 2, 3, 4, 5, 6, 7});
  Inventory().dailyRewardDay = 9;  // two weeks of seven wrap to the third day
  Inventory().hint = 4;
  DailyRewardPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(popup->Cells().size(), 7u);
  // The wrapped index, 9 % 7 = 2, is written back on opening, before anything is claimed. It
  // counts from zero, so 2 is the cell labelled "Day 3".
  EXPECT_EQ(Inventory().dailyRewardDay, 2);
  using State = DailyRewardCell::State;
  const std::vector<State> states = {State::Received, State::Received, State::Today, State::Normal,
                                     State::Normal,   State::Normal,   State::Normal};
  for (std::size_t k = 0; k < 7; ++k) {
    DailyRewardCell* cell = popup->Cells()[k];
    EXPECT_EQ(cell->GetState(), states[k]) << k;
    const std::string amount = k == 0 ? "1 hint" : std::to_string(k + 1) + " hints";
    EXPECT_EQ(cell->Text(), "Day " + std::to_string(k + 1) + ": " + amount);
    const engine::Color c = cell->Node()->Find("img_cell")->GetComponent<engine::Image>()->color;
    EXPECT_FLOAT_EQ(c.a, states[k] == State::Received ? 0.5f : 1.0f) << k;
    EXPECT_FLOAT_EQ(c.b, states[k] == State::Today ? style::kDailyToday.b : 1.0f) << k;
  }
  EXPECT_EQ(Inventory().hint, 4) << "nothing is paid before closing";

  Claim(popup);
  // 4 hints plus the 3 of the third day.
  EXPECT_EQ(Inventory().hint, 7);
  EXPECT_EQ(Inventory().dailyRewardDay, 3);
  EXPECT_EQ(Inventory().lastReceiveDailyReward, Today());
  // Read back from storage, to show that the claim was saved and not only changed in memory.
  const auto saved = Reloaded();
  EXPECT_EQ(saved.hint, 7);
  EXPECT_EQ(saved.dailyRewardDay, 3);
  EXPECT_EQ(saved.lastReceiveDailyReward, Today());
}

TEST_F(DailyRewardPopupTest, PaysOncePerUtcDayAndWrapsAroundTheCycle) {
  SetHints({1, 2, 3});
  Inventory().hint = 0;
  // Claimed at 23:59:59, then shown again a second later (a new UTC day) and each day after.
  Claim(Open());
  EXPECT_EQ(Inventory().hint, 1);

  // Shown again the same day (two openers, say): closing it pays nothing more.
  system->Show<DailyRewardPopup>();
  Settle();
  // Closes every popup without touching the claim button.
  system->PopTo(0);
  Settle();
  EXPECT_EQ(Inventory().hint, 1);
  EXPECT_EQ(Inventory().dailyRewardDay, 1);

  std::vector<int> totals;
  for (int day = 1; day <= 4; ++day) {
    // Day 1 is one second after the first claim but already a new UTC day, so what counts is the
    // date and not 24 hours gone by.
    clock.Set(kLastSecond + 1 + (day - 1) * kDay);
    ASSERT_TRUE(Inventory().CanReceiveDailyReward()) << day;
    Claim(Open());
    totals.push_back(Inventory().hint);
  }
  // 1 on the first day, then 2, 3, and round again to 1, 2.
  EXPECT_EQ(totals, (std::vector<int>{3, 6, 7, 9}));
  // Five claims in a cycle of three: 5 % 3 = 2.
  EXPECT_EQ(Inventory().dailyRewardDay, 2);
}

TEST_F(DailyRewardPopupTest, FollowsTheClockForwardOnly) {
  SetHints({1, 2, 3});
  Inventory().hint = 0;
  // Noon leaves room on both sides, so the steps that add an hour stay within the same UTC day.
  const std::int64_t noon = kLastSecond + 1 + kDay / 2;  // the next UTC day, at noon
  clock.Set(noon);
  Claim(Open());
  ASSERT_EQ(Inventory().hint, 1);
  const std::int32_t paidDay = Today();

  struct Step {
    const char* what;
    std::int64_t at;
    int hints;     // after claiming
    int cycleDay;  // dailyRewardDay after claiming
  };
  // Each row starts from the state the previous one left. The next day pays 2 (1 + 2 = 3), the
  // jump ahead pays 3 (3 + 3 = 6) and wraps the cycle to 0. The true date then lies before the
  // last paid day, so it pays nothing.
  const Step steps[] = {
      {"a day back", noon - kDay, 1, 1},
      {"back to the paid day", noon, 1, 1},
      {"a day back again", noon - kDay, 1, 1},
      {"a year back", noon - 365 * kDay, 1, 1},
      {"the next day", noon + kDay, 3, 2},
      {"the same day again", noon + kDay + 3600, 3, 2},
      {"thirty years ahead", noon + 10957 * kDay, 6, 0},
      {"thirty years ahead, an hour later", noon + 10957 * kDay + 3600, 6, 0},
      {"back to the true date", noon + 2 * kDay, 6, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    clock.Set(s.at);
    // A reward is due exactly in the rows whose expected total differs from the current one.
    EXPECT_EQ(Inventory().CanReceiveDailyReward(), s.hints != Inventory().hint);
    Claim(Open());
    EXPECT_EQ(Inventory().hint, s.hints);
    EXPECT_EQ(Inventory().dailyRewardDay, s.cycleDay);
    EXPECT_GE(Inventory().lastReceiveDailyReward, paidDay) << "the last paid day never moves back";
  }
  EXPECT_EQ(Reloaded().lastReceiveDailyReward, paidDay + 10957);
}

TEST_F(DailyRewardPopupTest, ClosedAnyWayItStillPays) {
  // With a single entry the next day is (0 + 1) % 1 = 0.
  SetHints({5});
  Inventory().hint = 0;
  Open();
  // Payment hangs on the popup closing, not on the claim button.
  system->PopTo(0);  // e.g. the screen closing every popup
  Settle();
  EXPECT_EQ(Inventory().hint, 5);
  EXPECT_EQ(Inventory().dailyRewardDay, 0) << "a one-day cycle stays on its day";
}

TEST_F(DailyRewardPopupTest, AnEmptyOrDamagedConfigurationFallsBackToTheBuiltInAmounts) {
  base::LogCapture log;
  SetHints({});
  Inventory().hint = 0;
  // In C++ -4 % 3 is -1, so a plain remainder would index before the list; the result has to be
  // lifted to 2.
  Inventory().dailyRewardDay = -4;  // a damaged record
  DailyRewardPopup* popup = Open();
  EXPECT_EQ(popup->dailyRewardHints, InGameHintConfig().dailyRewardHints);
  EXPECT_EQ(popup->Cells().size(), InGameHintConfig().dailyRewardHints.size());
  EXPECT_TRUE(log.Contains("[DailyReward]"));
  Claim(popup);
  // -4 wraps to 2 in a cycle of three.
  EXPECT_EQ(Inventory().hint, InGameHintConfig().dailyRewardHints[2]);
  // Paying day 2, the last of the three, brings the cycle back to 0.
  EXPECT_EQ(Inventory().dailyRewardDay, 0);
}

}  // namespace
}  // namespace game
