/*
 * Covers the game-over and pause popups, whose outcomes reach the game through callbacks placed in
 * their data after Show(). The tests replace those callbacks with counters, so a count shows both
 * that an action ran and that it ran once. Continue grants hearts only after a rewarded video has
 * played to its end, and the ad layer has no video until StartAds() is called. The list buttons
 * lead to the main menu through the fade screen.
 */
#include "popups/GameOverPopup.h"

#include <gtest/gtest.h>

#include "GamePopupFixture.h"
#include "popups/PauseGamePopup.h"
#include "puzzle/UserGameData.h"

namespace game {
namespace {

using testing::GamePopupFixture;
using testing::SignalCounter;

class GameOverPopupTest : public ::testing::Test, public GamePopupFixture {
 protected:
  // Shows the popup as the game controller does when the last heart is lost.
  void ShowGameOver(int reward) {
    // The data is assigned right after Show() and before Settle() runs frames, so the button text
    // can be built from this showing's reward.
    system->Show<GameOverPopup>().data = GameOverPopup::Data{
        .heart = reward, .OnContinue = [this, reward] { hearts += reward; }, .OnReplay = [this] { ++replays; }};
    Settle();
    ASSERT_NE(Top(), nullptr);
    ASSERT_EQ(Top()->Node()->Name(), "GameOverPopup #1");
  }
  int hearts = 0;
  int replays = 0;
};

TEST_F(GameOverPopupTest, WatchingTheVideoToTheEndClosesThePopupAndGrantsTheHearts) {
  StartAds();
  ASSERT_TRUE(Orbi::IsRewardedReady());
  // Bound before the popup is shown, because the signal is sent while it opens.
  SignalCounter<ContinueAdReadySignal> ready;
  ShowGameOver(3);
  EXPECT_EQ(Text("panel/btn_continue/txt_continue"), "Continue +3 <sprite=0>\n<size=80%> Watch Ads");
  EXPECT_FALSE(Find("panel/btn_continue/txt_continue")->GetComponent<engine::ui::Text>()->sprites.empty())
      << "the heart icon is the text's first inline sprite";
  EXPECT_EQ(ready.count, 1);
  EXPECT_TRUE(ready.last.ready);

  Tap("panel/btn_continue");
  EXPECT_TRUE(Sdk().IsShowing());
  // The fixture's videos last 1 s: at 0.5 s it is still playing, and the further 1.0 s takes it
  // past its end.
  app->StepSeconds(0.5);
  EXPECT_EQ(system->StackCount(), 1u) << "still open while the video plays";
  EXPECT_EQ(hearts, 0);
  app->StepSeconds(1.0);
  Settle();
  EXPECT_EQ(system->StackCount(), 0u);
  EXPECT_EQ(hearts, 3);
}

TEST_F(GameOverPopupTest, ContinueWithoutAFinishedVideoLeavesThePopupOpen) {
  // No video at all: the button does nothing and the ad layer says why.
  SignalCounter<ContinueAdReadySignal> ready;
  // StartAds() has not run yet, so the popup opens with no video and announces that it is not
  // ready.
  ShowGameOver(2);
  EXPECT_EQ(Text("panel/btn_continue/txt_continue"), "Continue +2 <sprite=0>\n<size=80%> Watch Ads");
  EXPECT_EQ(ready.count, 1);
  EXPECT_FALSE(ready.last.ready);
  Tap("panel/btn_continue");
  Settle();
  EXPECT_EQ(system->StackCount(), 1u);
  EXPECT_TRUE(log.Contains("[Orbi] Show Rewarded Video: Rewarded Video is not ready"));

  // A video closed before its end: no hearts, the popup stays, replay still works.
  StartAds();
  Sdk().Options().showOutcome = platform::LocalAdShowOutcome::ClosedEarly;
  // The same popup is still open from before the ads started, so the button has to look for a
  // video at the moment of the tap.
  Tap("panel/btn_continue");
  app->StepSeconds(2.0);
  Settle();
  EXPECT_EQ(system->StackCount(), 1u);
  EXPECT_EQ(hearts, 0);
  Tap("panel/buttons/btn_replay");
  Settle();
  EXPECT_EQ(system->StackCount(), 0u);
  EXPECT_EQ(replays, 1);
  EXPECT_EQ(hearts, 0);
}

TEST_F(GameOverPopupTest, ListAnnouncesItselfAndLeavesForTheMainMenuThroughTheFade) {
  SignalCounter<ResultListPressedSignal> list;
  ShowGameOver(3);
  Tap("panel/buttons/btn_list");
  // Checked without Settle(): the popup is already gone while the fade is still running and the
  // old scene is active.
  EXPECT_EQ(system->StackCount(), 0u);
  EXPECT_EQ(list.count, 1);
  EXPECT_TRUE(fade->IsFading()) << "the screen is covered before the load";
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "PopupTestScene");
  app->StepSeconds(0.4);
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainMenu");
  EXPECT_EQ(replays, 0);
}

TEST_F(GameOverPopupTest, ReplayAfterReuseRunsTheCallbackOfTheCurrentShowing) {
  ShowGameOver(1);
  Tap("panel/buttons/btn_replay");
  Settle();
  int second = 0;
  // Only heart and OnReplay are set, so OnContinue is empty for this showing.
  system->Show<GameOverPopup>().data = GameOverPopup::Data{.heart = 4, .OnReplay = [&] { ++second; }};
  Settle();
  EXPECT_EQ(Text("panel/btn_continue/txt_continue"), "Continue +4 <sprite=0>\n<size=80%> Watch Ads");
  Tap("panel/buttons/btn_replay");
  Settle();
  // Still 1 from the first showing: the second tap must not reach the earlier callback.
  EXPECT_EQ(replays, 1);
  EXPECT_EQ(second, 1);
}

class PauseGamePopupTest : public ::testing::Test, public GamePopupFixture {};

TEST_F(PauseGamePopupTest, ReplayCloseAndListEachDoTheirOneThing) {
  int replays = 0;
  system->Show<PauseGamePopup>().data = PauseGamePopup::Data{.OnReplay = [&] { ++replays; }};
  Settle();
  Tap("panel/btn_close");
  Settle();
  EXPECT_EQ(system->StackCount(), 0u);
  EXPECT_EQ(replays, 0);

  // Replay asks over the pause popup; No comes back to it with the board untouched.
  system->Show<PauseGamePopup>().data = PauseGamePopup::Data{.OnReplay = [&] { ++replays; }};
  Settle();
  Tap("panel/btn_replay");
  Settle();
  // The pause popup stays underneath while the question is open, which is why No can return to it.
  ASSERT_EQ(system->StackCount(), 2u);
  EXPECT_EQ(Text("panel/txt_message"), kReplayMessage);
  Tap("panel/buttons/btn_no");
  Settle();
  ASSERT_EQ(system->StackCount(), 1u);
  // rfind with position 0 tests for a prefix, as the node name may carry a suffix after the
  // popup's name.
  EXPECT_EQ(Top()->Node()->Name().rfind("PauseGamePopup", 0), 0u) << Top()->Node()->Name();
  EXPECT_EQ(replays, 0);
  // Yes closes both and replays once.
  Tap("panel/btn_replay");
  Settle();
  ASSERT_EQ(system->StackCount(), 2u);
  Tap("panel/buttons/btn_yes");
  Settle();
  EXPECT_EQ(system->StackCount(), 0u);
  EXPECT_EQ(replays, 1);

  // The list keeps the game in progress and announces nothing.
  auto& game = data->Get<UserGameData>();
  // Puts a game in progress into the records, so the check after leaving can show that the list
  // did not clear it.
  game.levelId = "animals_3";
  SignalCounter<ResultListPressedSignal> list;
  system->Show<PauseGamePopup>().data = PauseGamePopup::Data{.OnReplay = [&] { ++replays; }};
  Settle();
  Tap("panel/btn_list");
  app->StepSeconds(0.4);
  EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "MainMenu");
  EXPECT_EQ(system->StackCount(), 0u);
  // Unlike the list button of the game-over popup, which emits this signal once.
  EXPECT_EQ(list.count, 0);
  EXPECT_TRUE(game.HasSavedGame());
  EXPECT_EQ(replays, 1);
}

}  // namespace
}  // namespace game
