// The save-failure banner as the player meets it: real saves that can not land, a button under the
// banner that still takes taps, once a session.
#include "scenes/SaveFailureNotice.h"

#include <gtest/gtest.h>

#include "base/Log.h"
#include "core/Runner.h"
#include "data/DataSystem.h"
#include "data/DataTestUtil.h"
#include "records/UserInventoryData.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/Files.h"
#include "style/Style.h"

namespace game {
namespace {

class SaveFailureNoticeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    app.Start();
    core::Runner::InitRunner();
    engine::SceneManager::Register("NoticeTestScene", [this] {
      auto* screen = engine::Node::Create("screen");
      screen->AddComponent<engine::Canvas>();
      auto* button = style::MakeButton(screen, "btn_under", "txt_under", "Under", style::kPrimary, {1000, 400});
      button->Node()->Rect().SetAnchors({0.5f, 0}, {0.5f, 0});
      button->Node()->Rect().anchoredPosition = {0, 330};
      button->onClick.AddListener([this] { ++taps; });
    });
    engine::SceneManager::LoadImmediate("NoticeTestScene");
    notice = SaveFailureNotice::Install();
    ASSERT_NE(notice, nullptr);
    data = std::make_unique<testing::TempRoot>();
    records = std::make_unique<DataSystem>(data->Path());
    records->Load();
  }

  // Saves the inventory where a folder is in the way, so every write fails as on a full disk.
  void FailToSave(int times) {
    platform::Files::CreateFolders(data->Shared() / UserInventoryData::kFullName / "in-the-way");
    for (int i = 0; i < times; ++i) {
      records->Get<UserInventoryData>().Save();
      records->Flush();
      app.Step();
    }
  }
  engine::Node* Banner() const { return notice->Node()->Find("pnl_save_failed"); }

  base::LogCapture log;
  engine::HeadlessApp app{540, 960};
  SaveFailureNotice* notice = nullptr;
  std::unique_ptr<testing::TempRoot> data;
  std::unique_ptr<DataSystem> records;
  int taps = 0;
};

TEST_F(SaveFailureNoticeTest, ShowsOnceASessionGoesAwayAndBlocksNothing) {
  ASSERT_NE(Banner(), nullptr);
  EXPECT_FALSE(Banner()->ActiveSelf()) << "nothing to tell before a save fails";
  EXPECT_EQ(SaveFailureNotice::Install(), notice) << "one notice per application";

  FailToSave(3);
  EXPECT_EQ(notice->TimesShown(), 1);
  ASSERT_TRUE(notice->Showing());
  auto* text = engine::SceneManager::FindNode("SaveFailureNotice/pnl_save_failed/txt_save_failed");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->GetComponent<engine::ui::Text>()->GetText(), SaveFailureNotice::kMessage);

  // The button under the banner still takes the tap.
  app.Tap(engine::HeadlessApp::ScreenCenterOf(Banner()));
  app.Step();
  EXPECT_EQ(taps, 1);

  // It survives a scene change and goes away on its own.
  engine::SceneManager::LoadImmediate("NoticeTestScene");
  app.Step();
  EXPECT_TRUE(notice->Showing());
  app.StepSeconds(SaveFailureNotice::kSeconds + 0.1);
  EXPECT_FALSE(notice->Showing());

  // Later failures in the session stay in the log.
  FailToSave(3);
  EXPECT_FALSE(notice->Showing());
  EXPECT_EQ(notice->TimesShown(), 1);
  EXPECT_EQ(log.Count("[SaveFailureNotice]"), 1);
  EXPECT_GE(log.Count("[DataSystem] Can not save"), 6);
}

}  // namespace
}  // namespace game
