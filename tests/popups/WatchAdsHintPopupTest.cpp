/*
 * Drives the popup that offers hints for watching a video, once with no video available and once
 * with one that loads while the popup is open. Both tests open it, let it settle, read its message
 * and watch button, and tap. The second goes on to the reward reaching the inventory record and
 * the disk.
 */
#include "popups/WatchAdsHintPopup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "GamePopupFixture.h"
#include "records/RemoteConfigData.h"
#include "records/UserInventoryData.h"

namespace game {
namespace {

using testing::GamePopupFixture;
using testing::SignalCounter;

class WatchAdsHintPopupTest : public ::testing::Test, public GamePopupFixture {};

TEST_F(WatchAdsHintPopupTest, WithoutAVideoTheOfferSaysSoAndCannotBeTaken) {
  SignalCounter<HintAdReadySignal> ready;
  system->Show<WatchAdsHintPopup>();
  Settle();
  EXPECT_EQ(Text("panel/txt_message"), "Currently there is no available ad, please check back later.");
  EXPECT_FALSE(Button("panel/buttons/btn_watch")->Interactable());
  EXPECT_EQ(ready.count, 1);
  EXPECT_FALSE(ready.last.ready);
  // Tapping the disabled button must do nothing, so the popup stays the one entry on the stack.
  Tap("panel/buttons/btn_watch");
  Settle();
  EXPECT_EQ(system->StackCount(), 1u);
  Tap("panel/btn_close");
  Settle();
  EXPECT_EQ(system->StackCount(), 0u);
}

TEST_F(WatchAdsHintPopupTest, NoHintsWatchReceiveThem) {
  // The same 7 must turn up in the offer's text and in the hints granted, so both are read from
  // this record.
  data->Get<RemoteConfigData>().ingameHint.watchAdReward = 7;
  auto& inventory = data->Get<UserInventoryData>();
  inventory.hint = 0;
  int changes = 0;
  inventory.OnDataChanged.Add([&] { ++changes; });

  // Opened before a video is ready; the offer follows once one has loaded.
  SignalCounter<HintAdReadySignal> ready;
  system->Show<WatchAdsHintPopup>();
  Settle();
  EXPECT_FALSE(ready.last.ready);
  StartAds();
  EXPECT_EQ(Text("panel/txt_message"), "Would you like to watch a short video for 7 hints?");
  ASSERT_TRUE(Button("panel/buttons/btn_watch")->Interactable());
  EXPECT_EQ(ready.count, 1) << "announced once, when the popup opened";

  Tap("panel/buttons/btn_watch");
  EXPECT_EQ(system->StackCount(), 0u) << "the popup closes before the video";
  // Half a second in, nothing is granted; after 1.5 seconds in total it is, so the tap alone pays
  // nothing.
  app->StepSeconds(0.5);
  EXPECT_EQ(inventory.hint, 0);
  app->StepSeconds(1.0);
  EXPECT_EQ(inventory.hint, 7);
  EXPECT_EQ(changes, 1);
  // Saves are written by the record writer's thread.
  data->Flush();
  EXPECT_TRUE(std::filesystem::exists(data->FilePath(inventory)));
}

}  // namespace
}  // namespace game
