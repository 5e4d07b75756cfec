// The rating prompt's popups through their buttons: where each answer leads, what it stores in the
// rate record and which page it opens; and each popup on screen at two phone sizes.
#include "popups/RatePrompt.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/DateTimeExt.h"
#include "records/RemoteConfigData.h"
#include "data/UserRateData.h"
#include "platform/AppInfo.h"
#include "platform/Url.h"
#include "popups/GamePopupFixture.h"
#include "services/DeploymentSettings.h"

namespace game {
namespace {

using testing::GamePopupFixture;

// Fixed number of seconds that the clock is pinned to, so the tests can compare stored times
// exactly.
constexpr std::int64_t kNow = 1'700'000'000;

// The locator is given a pointer to the settings member, so the destructor takes it back before
// that member is destroyed.
class RatePromptTest : public ::testing::Test {
 protected:
  explicit RatePromptTest(int width = 540, int height = 960) : f(width, height) {
    core::DateTimeExt::SetClock([] { return core::DateTimeExt::Clock::from_time_t(kNow); });
    // The casts give the list one element type; a range-for over a braced list of different
    // pointer types would not compile.
    for (Popup* p : {static_cast<Popup*>(AskRateGamePopup::Build(f.system->Node())),
                     static_cast<Popup*>(RateGamePopup::Build(f.system->Node())),
                     static_cast<Popup*>(RateGame2Popup::Build(f.system->Node())),
                     static_cast<Popup*>(SendFeedbackPopup::Build(f.system->Node()))}) {
      f.system->Register(p);
    }
    settings.supportEmail = "help@tessel-game.example";
    base::Locator<DeploymentSettings>::Set(&settings);
    f.data->Get<RemoteConfigData>().rate.rateAndroidUrl = "https://store.example/tessel";
    f.data->Get<RemoteConfigData>().rate.rateIOSUrl = "https://store.example/tessel";
    auto& rate = Rate();
    rate.Reset(kNow - 30 * UserRateData::kSecondsPerDay, platform::AppInfo::VersionText(), 7);
    // Set after Reset, so the record starts with 25 wins whatever Reset writes there.
    rate.winGame = 25;
    // The list of opened pages is static and outlives a test, so pages from an earlier one would
    // be counted here.
    platform::Url::ClearOpened();
  }
  ~RatePromptTest() override {
    base::Locator<DeploymentSettings>::Reset();
    core::DateTimeExt::SetClock(nullptr);
  }
  UserRateData& Rate() { return f.data->Get<UserRateData>(); }
  // The record as stored on disk, to see that the answer was saved.
  UserRateData Stored() {
    // A second DataSystem over the same folder sees just what was written to disk. The record is
    // returned by value because this reader ends with the function.
    DataSystem reread(f.root.Path());
    reread.Load();
    return reread.Get<UserRateData>();
  }
  template <class T>
  void Show() {
    f.system->Show<T>();
    f.Settle();
    // The cast gives null both for an empty stack and for a different popup on top. A failed
    // ASSERT leaves just this helper; the calling test runs on.
    ASSERT_NE(dynamic_cast<T*>(f.Top()), nullptr);
  }
  void Press(const std::string& path) {
    f.Tap(path);
    f.Settle();
  }

  GamePopupFixture f;
  DeploymentSettings settings;
};

TEST_F(RatePromptTest, LoveItLeadsToTheStorePromptAndRatingStopsThePrompt) {
  Show<AskRateGamePopup>();
  Press("panel/buttons/btn_love_it");
  ASSERT_NE(dynamic_cast<RateGame2Popup*>(f.Top()), nullptr);
  EXPECT_EQ(f.system->StackCount(), 1u) << "the question closes before the follow-up opens";
  Press("panel/btn_rate");
  EXPECT_EQ(f.Top(), nullptr);
  EXPECT_EQ(Stored().status, RateStatus::Rated);
  EXPECT_EQ(platform::Url::Opened(), std::vector<std::string>{"https://store.example/tessel"});
  // Asked for a moment 365 days after kNow, to show that a rated record still refuses that far
  // ahead.
  EXPECT_FALSE(Rate().CanShowRate(RateConfig(), kNow + 365 * UserRateData::kSecondsPerDay));
}

TEST_F(RatePromptTest, LaterRestartsTheWinsAndPushesTheNextPromptPastTheWait) {
  for (bool followUp : {false, true}) {
    SCOPED_TRACE(followUp ? "RateGame2Popup" : "RateGamePopup");
    // Pressing Later sets the wins to 0 and the end of the loop sets 20, so each pass starts again
    // from 25.
    Rate().winGame = 25;
    if (followUp) {
      Show<RateGame2Popup>();
      Press("panel/btn_later");
    } else {
      Show<RateGamePopup>();
      Press("panel/buttons/btn_later");
    }
    EXPECT_EQ(f.Top(), nullptr);
    const UserRateData stored = Stored();
    EXPECT_EQ(stored.winGame, 0);
    // The stored show time lies 14 days in the future, which makes the normal wait start from
    // there and not from the press.
    EXPECT_EQ(stored.lastShowTime, kNow + 14 * UserRateData::kSecondsPerDay);
    EXPECT_EQ(stored.status, RateStatus::NotShowYet);
    EXPECT_TRUE(platform::Url::Opened().empty());
    // Twenty new wins are not enough before the later time plus the wait have passed.
    Rate().winGame = 20;
    const std::int64_t due = kNow + 14 * UserRateData::kSecondsPerDay + Rate().minTimeToShow;
    // The two checks pin the limit: one second before the due time is refused, the due second
    // itself is allowed.
    EXPECT_FALSE(Rate().CanShowRate(RateConfig(), due - 1));
    EXPECT_TRUE(Rate().CanShowRate(RateConfig(), due));
  }
}

TEST_F(RatePromptTest, NotQuiteThenNoOrFeedbackWaivesThisVersion) {
  for (bool feedback : {false, true}) {
    SCOPED_TRACE(feedback ? "send feedback" : "no");
    // The first pass leaves the version waived; without this reset the second pass would find the
    // expected status already there.
    Rate().status = RateStatus::NotShowYet;
    platform::Url::ClearOpened();
    Show<AskRateGamePopup>();
    Press("panel/buttons/btn_not_quite");
    ASSERT_NE(dynamic_cast<SendFeedbackPopup*>(f.Top()), nullptr);
    Press(feedback ? "panel/buttons/btn_send_feedback" : "panel/buttons/btn_no");
    EXPECT_EQ(f.Top(), nullptr);
    EXPECT_EQ(Stored().status, RateStatus::WaiveOnThisVersion);
    if (feedback) {
      // %5B, %5D and %20 are the URL escapes for square brackets and a space, so the subject has
      // the name, version and build number in brackets, followed by Support.
      const std::string mail = "mailto:?to=help@tessel-game.example&subject=%5BTesselPuzzle%20" +
                               platform::AppInfo::VersionText() + "(" +
                               std::to_string(platform::AppInfo::BuildNumber()) + ")%5D%20Support";
      EXPECT_EQ(platform::Url::Opened(), std::vector<std::string>{mail});
    } else {
      EXPECT_TRUE(platform::Url::Opened().empty());
    }
  }
}

struct ScreenSize {
  int width, height;
};

class RatePromptShotsTest : public RatePromptTest, public ::testing::WithParamInterface<ScreenSize> {
 protected:
  // GoogleTest sets the parameter before it builds the fixture, so GetParam already works in the
  // constructor.
  RatePromptShotsTest() : RatePromptTest(GetParam().width, GetParam().height) {}
};

TEST_P(RatePromptShotsTest, EachPopupFitsTheScreen) {
  const auto [width, height] = GetParam();
  const auto dir = std::filesystem::path(TESSEL_BINARY_DIR) / "popup_shots";
  std::filesystem::create_directories(dir);
  // Show takes the popup type as a template argument, which a loop cannot vary, so each type gets
  // its own lambda.
  const std::pair<const char*, std::function<void()>> shots[] = {
      {"AskRateGamePopup", [&] { f.system->Show<AskRateGamePopup>(); }},
      {"RateGamePopup", [&] { f.system->Show<RateGamePopup>(); }},
      {"RateGame2Popup", [&] { f.system->Show<RateGame2Popup>(); }},
      {"SendFeedbackPopup", [&] { f.system->Show<SendFeedbackPopup>(); }},
  };
  for (const auto& [name, show] : shots) {
    SCOPED_TRACE(name);
    show();
    f.Settle();
    f.app->Step();
    ASSERT_NE(f.Top(), nullptr);
    const engine::Rect panel = f.Top()->Node()->Find("panel")->Rect().WorldRect();
    // The whole panel must lie on screen: at width 540, a panel at x 20 that is 500 wide ends at
    // 520 and passes.
    EXPECT_GE(panel.x, 0);
    EXPECT_GE(panel.y, 0);
    EXPECT_LE(panel.x + panel.width, width);
    EXPECT_LE(panel.y + panel.height, height);
    EXPECT_TRUE(f.app->SaveFrame(
        (dir / (std::string(name) + "_" + std::to_string(width) + "x" + std::to_string(height) + ".png")).string()));
    // Empties the stack so that the next popup is checked and saved alone.
    f.system->PopTo(0);
    f.Settle();
  }
}

// The name function yields suffixes such as 540x960; GoogleTest accepts just letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(Phones, RatePromptShotsTest, ::testing::Values(ScreenSize{540, 960}, ScreenSize{1080, 1920}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
}  // namespace game
