// The notice a player gets when a record could not be read at start: the right words for a player
// with and without a cloud copy, once, and the damaged file kept rather than written over.
#include "scenes/DamagedRecordNotice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "data/UserSettingData.h"
#include "platform/Files.h"
#include "popups/GamePopupFixture.h"
#include "records/RemoteConfigData.h"
#include "records/UserInventoryData.h"

namespace game {
namespace {

namespace fs = std::filesystem;

// Fixture whose `Restart` stands in for closing and reopening the game: it swaps the data system
// for a new one loaded from the same folder, so only what reached the disk survives.
class DamagedRecordNoticeTest : public ::testing::Test, public testing::GamePopupFixture {
 protected:
  // The notice is driven through static calls, so its state would otherwise carry over into the
  // next test.
  void TearDown() override { DamagedRecordNotice::ResetForTests(); }

  // The records as the next start reads them, with the named record files damaged first.
  void Restart(std::initializer_list<const char*> damaged) {
    // The locator holds a raw pointer to the data system replaced below, so it is emptied first
    // and set again only once the new one has loaded.
    base::Locator<DataSystem>::Reset();
    // Pending saves go out before the damage; a later write could replace the broken text.
    data->Flush();
    // Opening the stream truncates the old record, and the text stops inside a key, so it cannot
    // parse as JSON. Each temporary stream closes at the end of its statement, before `Load` runs.
    for (const char* name : damaged) std::ofstream(root.Shared() / name) << "{\"hint\": 12, \"completedLe";
    data = std::make_unique<DataSystem>(root.Path());
    data->Load();
    base::Locator<DataSystem>::Set(data.get());
  }
  std::vector<fs::path> KeptAside() const {
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(root.Shared())) {
      if (entry.path().filename().string().find(".unreadable-") != std::string::npos) kept.push_back(entry.path());
    }
    return kept;
  }
};

TEST_F(DamagedRecordNoticeTest, TellsOnceAndKeepsTheDamagedFile) {
  data->Get<UserInventoryData>().AddCompletedLevel("ladybug");
  data->Get<UserInventoryData>().Save();
  Restart({UserInventoryData::kFullName});
  // The level saved above is missing, which proves the damaged file was not read.
  ASSERT_TRUE(data->Get<UserInventoryData>().completedLevelIds.empty());

  ASSERT_TRUE(DamagedRecordNotice::ShowIfNeeded(*data, *system));
  Settle();
  ASSERT_NE(Top(), nullptr);
  EXPECT_NE(dynamic_cast<NoticePopup*>(Top()), nullptr) << "no account: nothing to restore from";
  EXPECT_EQ(Text("panel/txt_message"), DamagedRecordNotice::kMessage);
  Tap("panel/buttons/btn_ok");
  Settle();
  EXPECT_EQ(Top(), nullptr);

  // Flushing first gives the new data system its chance to write; the copy set aside must still
  // hold the broken bytes exactly.
  data->Flush();
  const auto kept = KeptAside();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(platform::Files::ReadText(kept[0]), "{\"hint\": 12, \"completedLe");
  Restart({});
  EXPECT_FALSE(DamagedRecordNotice::ShowIfNeeded(*data, *system)) << "told once";
}

TEST_F(DamagedRecordNoticeTest, ASignedInPlayerIsOfferedTheCloudCopy) {
  data->Get<UserSettingData>().userStoreId = "local-5eed";
  // Saved because `Restart` reads the account id back from disk.
  data->Get<UserSettingData>().Save();
  Restart({UserInventoryData::kFullName});
  ASSERT_TRUE(DamagedRecordNotice::ShowIfNeeded(*data, *system));
  Settle();
  ASSERT_NE(dynamic_cast<ConfirmPopup*>(Top()), nullptr);
  EXPECT_EQ(Text("panel/txt_message"), DamagedRecordNotice::kCloudMessage);
  EXPECT_EQ(Text("panel/buttons/btn_yes/txt_yes"), DamagedRecordNotice::kRestoreLabel);
  EXPECT_EQ(Text("panel/buttons/btn_no/txt_no"), DamagedRecordNotice::kLaterLabel);
  // "Not now" starts nothing.
  Tap("panel/buttons/btn_no");
  Settle();
  EXPECT_EQ(DamagedRecordNotice::LastRestore(), nullptr);
}

TEST_F(DamagedRecordNoticeTest, RemoteSettingsAndHealthyRecordsSayNothing) {
  data->Get<RemoteConfigData>().Save();
  data->Get<UserInventoryData>().Save();
  Restart({RemoteConfigData::kFullName});
  // The load does report the remote settings as unreadable, so the silence below comes from
  // `DamagedRecords` leaving them out.
  EXPECT_EQ(data->UnreadableAtLoad(), (std::vector<std::string>{RemoteConfigData::kFullName}));
  EXPECT_TRUE(DamagedRecordNotice::DamagedRecords(*data).empty());
  EXPECT_FALSE(DamagedRecordNotice::ShowIfNeeded(*data, *system));
  Settle();
  EXPECT_EQ(Top(), nullptr);
}

}  // namespace
}  // namespace game
