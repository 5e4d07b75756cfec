// Every record written and read back through real files, and the exact bytes of one file per record:
// these files live on players' devices for years, so names, order and value forms must not drift.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "data/DataSystem.h"
#include "data/DataTestUtil.h"
#include "records/JsonDataSerializer.h"
#include "records/RemoteConfigData.h"
#include "records/UserInventoryData.h"
#include "data/UserRateData.h"
#include "data/UserSettingData.h"
#include "engine/Motion.h"
#include "platform/Files.h"
#include "puzzle/UserGameData.h"

namespace game {
namespace {

using testing::FixedClock;
using testing::TempRoot;

// The Changed functions give each written member a value other than its default;
// ChangedCasesChangeEveryMember checks this. A new member needs a value here as well.
UserGameData ChangedGame() {
  UserGameData g;
  g.levelId = "cat";
  g.heart = 3;
  // GameFileBytes expects these rows as [[1,3,0],[2,4,5]], so the numbers behind the states are
  // part of the file format and must not be reordered.
  g.cellStates = {{CellState::Filled, CellState::Wrong, CellState::Unfilled},
                  {CellState::UserMarked, CellState::AutoMarked, CellState::BlindFilled}};
  g.isPaperMode = true;
  g.UpdatedAt = 1600000000;
  g.Version = 12;
  return g;
}

UserInventoryData ChangedInventory() {
  UserInventoryData d;
  // Zero is a real change, because a new inventory starts with 5 hints.
  d.hint = 0;
  d.lastReceiveDailyReward = 19675;
  d.dailyRewardDay = 2;
  // The umlaut shows whether text beyond ASCII reaches the file as plain UTF-8; InventoryFileBytes
  // expects the letter itself and no escape.
  d.completedLevelIds = {"cat", "Käse", "dog"};
  d.milestones = {10, 20};
  d.shownTutorialIds = {"fill", "mark"};
  d.UpdatedAt = 1600000001;
  d.Version = 3;
  return d;
}

UserSettingData ChangedSettings() {
  UserSettingData s;
  s.userStoreId = "g:12345";
  s.cloudSyncState = CloudSyncState::DontAllow;
  s.enableSound = false;
  s.enableMusic = false;
  s.playTutorial = true;
  s.colorMode = false;
  s.paperMode = true;
  s.autoFillX = false;
  s.autoCheck = false;
  s.showDpad = false;
  s.enableVibration = false;
  s.enableSelectionVibration = true;
  // Colours are stored with two hex digits per channel, so alpha is chosen as a whole number of
  // 255ths: 128 is 80 in hex and the colour becomes "#FF000080". An alpha between two steps would
  // not come back the same.
  s.highlightColor = engine::Color(1.0f, 0.0f, 0.0f, 128 / 255.0f);
  s.selectedPackId = "animals";
  // 0.3f has no exact binary form and 1.0f is a whole number; the file should show them as 0.3 and
  // 1.0.
  s.levelScrollPositions = {{"animals", 0.3f}, {"birds", 1.0f}};
  s.UpdatedAt = 1600000002;
  s.Version = 40;
  return s;
}

UserRateData ChangedRate() {
  UserRateData r;
  r.winGame = 19;
  r.lastShowTime = 1700000000;
  r.currentVersion = "1.4.2";
  r.minTimeToShow = 7 * 86400;
  r.status = RateStatus::WaiveOnThisVersion;
  r.UpdatedAt = 1600000003;
  r.Version = 2;
  return r;
}

RemoteConfigData ChangedRemote() {
  RemoteConfigData c;
  c.ingameHeart.newGame = {{10, 7}};
  // An empty table differs from a missing one. If the reader took it for absent, the default rows
  // would come back.
  c.ingameHeart.reward = {};
  // Two rows share size 10 on purpose: both must survive in this order, neither merged nor sorted.
  c.ingameHint.filling = {{10, 3}, {10, 4}};
  c.ingameHint.watchAdReward = 2;
  c.ingameHint.maxReceivedDailyReward = 9;
  c.ingameHint.dailyRewardHints = {4};
  c.rate.useNewFormat = false;
  c.rate.minWinGame = 10;
  c.rate.laterTimeToShow = 60;
  c.rate.rateIOSUrl = "https://ios.example/review";
  c.rate.rateAndroidUrl = std::nullopt;
  CrossPromoConfig promo;
  promo.id = "blocks";
  promo.enabled = true;
  promo.requireCompletedLevel = 5;
  promo.name = "Blocks";
  // An empty string here and a nullopt in cancelText below put both kinds of missing text into one
  // promo, and the file must keep them apart as "" and null.
  promo.info = "";
  promo.content = "Try it?";
  promo.actionText = "Go";
  promo.cancelText = std::nullopt;
  promo.iOSStoreUrl = "https://ios.example/blocks";
  promo.androidStoreUrl = "https://android.example/blocks";
  promo.iOSUrlScheme = "blocks://";
  promo.androidBundle = "com.example.blocks";
  promo.hideIfInstalled = true;
  // The second promo is left at its defaults, so a list element is also tested in that state.
  c.crossPromos = {promo, CrossPromoConfig()};
  c.UpdatedAt = 1600000004;
  c.Version = 5;
  return c;
}

// A case holds a factory and not a record, so each test builds a fresh object that no earlier test
// can have altered.
struct RoundTripCase {
  const char* name;
  std::function<std::unique_ptr<Data>()> make;
};

template <class T>
std::function<std::unique_ptr<Data>()> Make(T (*fn)()) {
  // Moves the concrete record returned by fn to the heap, where the tests handle it through the
  // base class Data.
  return [fn] { return std::make_unique<T>(fn()); };
}
template <class T>
std::function<std::unique_ptr<Data>()> MakeDefault() {
  return [] { return std::make_unique<T>(); };
}

// Entries come in pairs, default first and changed second, for the same class.
// ChangedCasesChangeEveryMember steps through them by two, so a new record must add both, in this
// order.
const RoundTripCase kCases[] = {
    {"UserGameData default", MakeDefault<UserGameData>()},
    {"UserGameData changed", Make(&ChangedGame)},
    {"UserInventoryData default", MakeDefault<UserInventoryData>()},
    {"UserInventoryData changed", Make(&ChangedInventory)},
    {"UserSettingData default", MakeDefault<UserSettingData>()},
    {"UserSettingData changed", Make(&ChangedSettings)},
    {"UserRateData default", MakeDefault<UserRateData>()},
    {"UserRateData changed", Make(&ChangedRate)},
    {"RemoteConfigData default", MakeDefault<RemoteConfigData>()},
    {"RemoteConfigData changed", Make(&ChangedRemote)},
};

TEST(RecordFilesTest, ChangedCasesChangeEveryMember) {
  // Otherwise a member the reader ignores could round-trip by accident as its default.
  JsonDataSerializer s;
  for (size_t i = 0; i < std::size(kCases); i += 2) {
    Json defaults = JsonDataSerializer::ToJson(*kCases[i].make());
    Json changed = JsonDataSerializer::ToJson(*kCases[i + 1].make());
    // Walks the members that a default record writes. reduceMotion is left out of the file while
    // false, so this loop never sees it; ReduceMotionIsWrittenOnlyWhenSet covers it.
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
      // The tag is the same in both records of a pair.
      if (it.key() == "$type") continue;
      EXPECT_NE(it.value(), changed[it.key()]) << kCases[i + 1].name << " leaves " << it.key();
    }
  }
}

TEST(RecordFilesTest, EveryRecordRoundTripsThroughItsFile) {
  base::Log::SetStderr(false);
  for (const RoundTripCase& c : kCases) {
    SCOPED_TRACE(c.name);
    TempRoot root;
    JsonDataSerializer serializer;
    std::unique_ptr<Data> original = c.make();
    const std::string text = serializer.Serialize(*original);

    // In memory, with the class from "$type".
    std::unique_ptr<Data> back = serializer.Deserialize(text);
    ASSERT_NE(back, nullptr);
    // Applied to the dereferenced pointers, typeid compares the actual classes, not the common
    // base.
    EXPECT_EQ(typeid(*back), typeid(*original));
    EXPECT_EQ(serializer.Serialize(*back), text);

    // Through the file of a system and a second system loading it.
    {
      DataSystem writer(root.Path());
      // The system keeps its own record, so the one to save is fetched back with GetData and
      // original is not passed to Save.
      writer.SetDefault(*original);
      Data& record = writer.GetData(original->Class());
      // Saving through the system leaves UpdatedAt and Version as they are, which is why the file
      // can be compared with the text made earlier. The record's own Save, used in SavedText, sets
      // both.
      writer.Save(record);
    }
    DataSystem reader(root.Path());
    // Capturing starts before Load, so a warning about the file fails the case even if the values
    // come out right.
    base::LogCapture capture;
    reader.Load();
    EXPECT_EQ(capture.Count("", base::LogLevel::Warning), 0);
    // The file is named after the record's full name, with no extension, inside the shared folder.
    EXPECT_EQ(platform::Files::ReadText(root.Shared() / original->FullName()), text);
    EXPECT_EQ(serializer.Serialize(reader.GetData(original->Class())), text);
  }
}

TEST(RecordFilesTest, FieldValuesSurviveTheRoundTrip) {
  // Spot checks of the values behind the text comparison above.
  JsonDataSerializer serializer;
  auto settings = serializer.Deserialize(serializer.Serialize(ChangedSettings()));
  auto& s = dynamic_cast<UserSettingData&>(*settings);
  // Comparing text with text cannot notice a value that is written wrongly but consistently, so a
  // few fields are compared with the values they were given.
  EXPECT_FLOAT_EQ(s.highlightColor.r, 1.0f);
  EXPECT_FLOAT_EQ(s.highlightColor.a, 128 / 255.0f);
  EXPECT_FLOAT_EQ(s.levelScrollPositions.at("animals"), 0.3f);
  EXPECT_EQ(s.cloudSyncState, CloudSyncState::DontAllow);

  auto game = serializer.Deserialize(serializer.Serialize(ChangedGame()));
  auto& g = dynamic_cast<UserGameData&>(*game);
  ASSERT_EQ(g.cellStates.size(), 2u);
  EXPECT_EQ(g.cellStates[1][2], CellState::BlindFilled);
  EXPECT_EQ(g.Version, 12);

  auto remote = serializer.Deserialize(serializer.Serialize(ChangedRemote()));
  auto& r = dynamic_cast<RemoteConfigData&>(*remote);
  EXPECT_TRUE(r.ingameHeart.reward.empty());  // an empty table stays empty, not back to defaults
  EXPECT_EQ(r.crossPromos.size(), 2u);
  EXPECT_FALSE(r.crossPromos[0].cancelText.has_value());
  EXPECT_EQ(r.crossPromos[1].actionText, "Open Store");
}

// ---- exact bytes --------------------------------------------------------------------------------

std::string SavedText(Data& record) {
  // Saves a record the way the game does and returns the file's content. The record's Save sets
  // UpdatedAt from the clock, so the clock is fixed first and the files show 1700000000. Callers
  // pass Version 0 and expect 1 in the file.
  TempRoot root;
  DataSystem system(root.Path());
  system.SetDefault(record);
  Data& registered = system.GetData(record.Class());
  FixedClock clock(testing::kTestNow);
  registered.Save();
  // The file is read only after Flush, so the check does not depend on when a pending save would
  // otherwise be written.
  system.Flush();
  return platform::Files::ReadText(root.Shared() / record.FullName());
}

TEST(RecordFilesTest, GameFileBytes) {
  UserGameData fresh;
  // The expected text is spelled out and not built by the serializer, so a renamed, moved or
  // reformatted member fails here even if it still round-trips.
  EXPECT_EQ(SavedText(fresh), R"({"$type":"Game.UserGameData, Tessel","levelId":null,"heart":0,"cellStates":[],)"
                              R"("isPaperMode":false,"UpdatedAt":1700000000,"Version":1})");
  UserGameData game = ChangedGame();
  // ChangedGame sets 12; starting from 0 makes the saved version 1. Its UpdatedAt of 1600000000 is
  // replaced by the fixed clock's time.
  game.Version = 0;
  EXPECT_EQ(SavedText(game),
            R"({"$type":"Game.UserGameData, Tessel","levelId":"cat","heart":3,"cellStates":[[1,3,0],[2,4,5]],)"
            R"("isPaperMode":true,"UpdatedAt":1700000000,"Version":1})");
}

TEST(RecordFilesTest, InventoryFileBytes) {
  UserInventoryData inventory = ChangedInventory();
  inventory.Version = 0;
  EXPECT_EQ(SavedText(inventory),
            R"({"$type":"Game.UserInventoryData, Tessel","hint":0,"lastReceiveDailyReward":19675,)"
            R"("dailyRewardDay":2,"completedLevelIds":["cat","Käse","dog"],"milestones":[10,20],)"
            R"("shownTutorialIds":["fill","mark"],"UpdatedAt":1700000000,"Version":1})");
}

TEST(RecordFilesTest, SettingFileBytes) {
  UserSettingData fresh;
  // No reduceMotion appears in this text, because it is still false.
  EXPECT_EQ(SavedText(fresh), R"({"$type":"Game.UserSettingData, Tessel","userStoreId":null,"cloudSyncState":0,)"
                              R"("enableSound":true,"enableMusic":true,"playTutorial":false,"colorMode":true,)"
                              R"("paperMode":false,"autoFillX":true,"autoCheck":true,"showDpad":true,)"
                              R"("enableVibration":true,"enableSelectionVibration":false,"highlightColor":"#FBC504FF",)"
                              R"("selectedPackId":null,"levelScrollPositions":{},"UpdatedAt":1700000000,"Version":1})");
  UserSettingData changed = ChangedSettings();
  changed.Version = 0;
  // "#FF000080" is opaque red's FF0000 followed by the alpha byte 80, so alpha comes last. The
  // cloud sync state DontAllow is stored as 2.
  EXPECT_EQ(SavedText(changed),
            R"({"$type":"Game.UserSettingData, Tessel","userStoreId":"g:12345","cloudSyncState":2,)"
            R"("enableSound":false,"enableMusic":false,"playTutorial":true,"colorMode":false,)"
            R"("paperMode":true,"autoFillX":false,"autoCheck":false,"showDpad":false,)"
            R"("enableVibration":false,"enableSelectionVibration":true,"highlightColor":"#FF000080",)"
            R"("selectedPackId":"animals","levelScrollPositions":{"animals":0.3,"birds":1.0},)"
            R"("UpdatedAt":1700000000,"Version":1})");
}

TEST(RecordFilesTest, ReduceMotionIsWrittenOnlyWhenSet) {
  UserSettingData reduced;
  reduced.reduceMotion = true;
  const std::string text = SavedText(reduced);
  // The neighbours are part of the search text, which also fixes the member's place between them.
  EXPECT_NE(text.find(R"("enableSelectionVibration":false,"reduceMotion":true,"highlightColor")"), std::string::npos)
      << text;
  JsonDataSerializer serializer;
  auto back = serializer.Deserialize(text);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(dynamic_cast<UserSettingData&>(*back).reduceMotion);
  // The member may be absent, but if it is there it must be a bool.
  EXPECT_THROW(serializer.Deserialize(R"({"$type":"Game.UserSettingData, Tessel","reduceMotion":"yes"})"),
               std::exception);

  // Loading the record hands the setting to the engine.
  TempRoot root;
  std::filesystem::create_directories(root.Shared());
  platform::Files::WriteText(root.Shared() / reduced.FullName(), text);
  // Motion is state shared by the whole process. Clearing it first means that the true seen after
  // Load can only come from the record.
  engine::Motion::SetReduced(false);
  {
    DataSystem system(root.Path());
    system.Load();
    EXPECT_TRUE(system.Get<UserSettingData>().reduceMotion);
    EXPECT_TRUE(engine::Motion::Reduced());
    system.Get<UserSettingData>().reduceMotion = false;
    // Save passes the changed setting on to the engine as well, so the next check needs no second
    // Load.
    system.Get<UserSettingData>().Save();
    EXPECT_FALSE(engine::Motion::Reduced());
    system.Flush();
  }
  // Back at false, the member disappears from the file again and is not written as false.
  EXPECT_EQ(platform::Files::ReadText(root.Shared() / reduced.FullName()).find("reduceMotion"), std::string::npos);
}

TEST(RecordFilesTest, RateFileBytes) {
  UserRateData rate = ChangedRate();
  rate.Version = 0;
  // minTimeToShow was set as 7 * 86400, which is the 604800 here, and WaiveOnThisVersion is stored
  // as 1.
  EXPECT_EQ(SavedText(rate),
            R"({"$type":"Game.UserRateData, Tessel","winGame":19,"lastShowTime":1700000000,)"
            R"("currentVersion":"1.4.2","minTimeToShow":604800,"status":1,"UpdatedAt":1700000000,"Version":1})");
}

TEST(RecordFilesTest, RemoteConfigFileBytes) {
  // The constructor takes the links from this setting, so they must be set before fresh is built.
  // Clearing them right afterwards does not affect fresh, whose file still holds both, and leaves
  // nothing behind for other tests.
  RateConfig::SetDefaultUrls("https://ios.example/review", "https://android.example/store");
  RemoteConfigData fresh;
  RateConfig::SetDefaultUrls("", "");
  EXPECT_EQ(SavedText(fresh),
            R"({"$type":"Game.RemoteConfigData, Tessel",)"
            R"("ingameHeart":{"newGame":[{"size":5,"heart":10},{"size":10,"heart":5},{"size":15,"heart":5},)"
            R"({"size":20,"heart":6},{"size":25,"heart":8},{"size":30,"heart":10}],)"
            R"("reward":[{"size":5,"heart":10},{"size":10,"heart":5},{"size":15,"heart":5},)"
            R"({"size":20,"heart":6},{"size":25,"heart":8},{"size":30,"heart":10}]},)"
            R"("ingameHint":{"filling":[{"size":5,"fill":2},{"size":10,"fill":3},{"size":15,"fill":4},)"
            R"({"size":20,"fill":5},{"size":25,"fill":6},{"size":30,"fill":7}],"watchAdReward":5,)"
            R"("maxReceivedDailyReward":20,"dailyRewardHints":[1,2,3]},)"
            R"("rate":{"useNewFormat":true,"minWinGame":20,"laterTimeToShow":1209600,)"
            R"("rateIOSUrl":"https://ios.example/review","rateAndroidUrl":"https://android.example/store"},)"
            R"("crossPromos":[],"UpdatedAt":1700000000,"Version":1})");

  RemoteConfigData changed = ChangedRemote();
  // Drops the default promo, so the expected text spells out only the one with changed members.
  changed.crossPromos.resize(1);
  changed.Version = 0;
  // The empty reward table is written as [], the missing Android link as null and the empty info
  // as "", so each keeps its own form in the file.
  EXPECT_EQ(SavedText(changed),
            R"({"$type":"Game.RemoteConfigData, Tessel","ingameHeart":{"newGame":[{"size":10,"heart":7}],"reward":[]},)"
            R"("ingameHint":{"filling":[{"size":10,"fill":3},{"size":10,"fill":4}],"watchAdReward":2,)"
            R"("maxReceivedDailyReward":9,"dailyRewardHints":[4]},)"
            R"("rate":{"useNewFormat":false,"minWinGame":10,"laterTimeToShow":60,)"
            R"("rateIOSUrl":"https://ios.example/review","rateAndroidUrl":null},)"
            R"("crossPromos":[{"id":"blocks","enabled":true,"requireCompletedLevel":5,"name":"Blocks","info":"",)"
            R"("content":"Try it?","actionText":"Go","cancelText":null,"iOSStoreUrl":"https://ios.example/blocks",)"
            R"("androidStoreUrl":"https://android.example/blocks","iOSUrlScheme":"blocks://",)"
            R"("androidBundle":"com.example.blocks","hideIfInstalled":true}],"UpdatedAt":1700000000,"Version":1})");
}

}  // namespace
}  // namespace game
