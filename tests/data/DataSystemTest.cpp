/*
 * Exercises the record store against real files in a temporary folder. Records are fetched by
 * class, changed and saved; a second store on the same folder then loads them, which proves what
 * reached the disk. A record's storage class decides its file: one of its own, the common one, one
 * in the profile folder, or none. Writes may still be pending after a save, so tests flush or
 * destroy the store before they inspect files. Damaged input must cost one warning and the
 * affected record, while its bytes stay in a dot file that loading ignores.
 */
#include "data/DataSystem.h"

#include <gtest/gtest.h>

#include "data/DataTestUtil.h"
#include "records/JsonDataSerializer.h"
#include "data/SimpleDataCrypto.h"
#include "records/UserInventoryData.h"
#include "data/UserRateData.h"
#include "data/UserSettingData.h"
#include "platform/Files.h"
#include "puzzle/UserGameData.h"

namespace game {
namespace {

namespace fs = std::filesystem;
namespace Files = platform::Files;
using base::LogLevel;
using testing::FixedClock;
using testing::TempRoot;

// Records of the storage classes the game itself does not use.
template <game::DataType kType, int kId>
class TypedData final : public DataRecord<TypedData<kType, kId>> {
 public:
  // The id picks the class name, which is also the file name for records that have their own file,
  // so each alias below needs a different id.
  static constexpr const char* kFullName = kId == 0   ? "Game.Tests.CommonA"
                                           : kId == 1 ? "Game.Tests.CommonB"
                                           : kId == 2 ? "Game.Tests.ProfileData"
                                           : kId == 3 ? "Game.Tests.NotSaved"
                                           : kId == 4 ? "Game.Tests.Evented"
                                                      : "Game.Tests.FailingHook";
  std::int32_t value = 0;
  int loadedCalls = 0;
  int savedCalls = 0;
  game::DataType DataType() const override { return kType; }
  // Only Evented (4) and FailingHook (5) ask for the load and save hooks.
  bool SerializationEvent() const override { return kId >= 4; }
  void OnLoaded(IDataSystem&) override {
    // Counted before the throw, so a failing hook still shows as called.
    ++loadedCalls;
    if (kId == 5) throw std::runtime_error("hook failed");
  }
  void OnSaved(IDataSystem&) override { ++savedCalls; }
  static const ObjectSchema<TypedData>& JsonSchema() {
    static const ObjectSchema<TypedData> schema{JsonField("value", &TypedData::value)};
    return schema;
  }
};
using CommonA = TypedData<game::DataType::CommonShared, 0>;
using CommonB = TypedData<game::DataType::CommonShared, 1>;
using ProfileData = TypedData<game::DataType::SeparatedProfile, 2>;
using NotSaved = TypedData<game::DataType::DontSave, 3>;
using Evented = TypedData<game::DataType::SeparatedShared, 4>;
using FailingHook = TypedData<game::DataType::SeparatedShared, 5>;

// Registers the record classes and gives each test its own root folder. NotSaved is left out of
// the registration because no file ever names it.
class DataSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    // Test classes must be known before a file names them.
    DataClasses::Of<CommonA>();
    DataClasses::Of<CommonB>();
    DataClasses::Of<ProfileData>();
    DataClasses::Of<Evented>();
    DataClasses::Of<FailingHook>();
  }
  void Write(const std::string& name, const std::string& text) {
    // The shared folder does not exist on a fresh root, and the text can not be written without
    // it.
    Files::CreateFolders(_root.Shared());
    Files::WriteText(_root.Shared() / name, text);
  }
  std::vector<std::string> SharedFiles() const {
    std::vector<std::string> names;
    for (const auto& p : Files::ListFiles(_root.Shared())) names.push_back(p.filename().string());
    return names;
  }
  TempRoot _root;
};

TEST_F(DataSystemTest, FirstStartGivesDefaultsAndWritesNothing) {
  DataSystem data(_root.Path());
  int loaded = 0;
  data.OnLoaded.Add([&loaded] { ++loaded; });
  data.Load();
  EXPECT_EQ(loaded, 1);
  auto& settings = data.Get<UserSettingData>();
  EXPECT_TRUE(settings.enableSound);
  EXPECT_EQ(settings.Version, 0);
  EXPECT_EQ(&settings, &data.Get<UserSettingData>());
  // Asking for a record builds it from its defaults in memory; only a save may create the folder.
  EXPECT_FALSE(Files::Exists(_root.Shared()));
}

TEST_F(DataSystemTest, SaveWritesTheFileAndNotifiesInOrder) {
  FixedClock clock(testing::kTestNow);
  DataSystem data(_root.Path());
  data.Load();
  auto& inventory = data.Get<UserInventoryData>();
  std::vector<int> calls;
  inventory.OnDataChanged.Add([&calls] { calls.push_back(1); });
  inventory.OnDataChanged.Add([&calls] { calls.push_back(2); });
  inventory.hint = 8;
  base::LogCapture capture;
  inventory.Save();
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  // The write may still be pending after Save; without the flush the log line and the file could
  // come too late for the checks.
  data.Flush();
  EXPECT_EQ(capture.Count("--- Save file: Game.UserInventoryData", base::LogLevel::Info), 1);
  // With false the save still writes and counts, but OnDataChanged stays silent: calls keeps its 2
  // entries while Version goes from 1 to 2.
  inventory.Save(false);
  EXPECT_EQ(calls.size(), 2u);
  data.Flush();

  Json file = Json::parse(Files::ReadText(_root.Shared() / "Game.UserInventoryData"));
  EXPECT_EQ(file["Version"], 2);
  EXPECT_EQ(file["UpdatedAt"], testing::kTestNow);
  EXPECT_EQ(file["hint"], 8);
  EXPECT_EQ(SharedFiles(), std::vector<std::string>{"Game.UserInventoryData"});  // no temporary left
}

TEST_F(DataSystemTest, LoadLogsEachFileAndSkipsDotFilesAndFolders) {
  Write("Game.UserInventoryData", R"({"$type":"Game.UserInventoryData, Tessel","hint":9})");
  Write(".Game.UserSettingData", R"({"$type":"Game.UserSettingData, Tessel","enableSound":false})");
  Files::CreateFolders(_root.Shared() / "Custom_Game.UserInventoryData");
  DataSystem data(_root.Path());
  base::LogCapture capture;
  data.Load();
  EXPECT_EQ(capture.Count("Load File: " + (_root.Shared() / "Game.UserInventoryData").string(), base::LogLevel::Info),
            1);
  // The whole count is 1, so neither the dot file nor the folder was tried as a record.
  EXPECT_EQ(capture.Count("Load File: "), 1);
  EXPECT_EQ(capture.Count("", base::LogLevel::Warning), 0);
  EXPECT_EQ(data.Get<UserInventoryData>().hint, 9);
  EXPECT_TRUE(data.Get<UserSettingData>().enableSound);
}

struct BadFile {
  const char* what;
  const char* file;
  // A std::string and not a char pointer, because one case holds a zero byte and another is built
  // at run time.
  std::string content;
};

class BadInputTest : public DataSystemTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadInputTest, OneWarningDefaultsOthersLoadAndTheBytesAreKept) {
  const BadFile& bad = GetParam();
  Write(bad.file, bad.content);
  // A healthy neighbour: its 4 wins must load although the other file is damaged.
  Write("Game.UserRateData", R"({"$type":"Game.UserRateData, Tessel","winGame":4})");

  DataSystem data(_root.Path());
  base::LogCapture capture;
  EXPECT_NO_THROW(data.Load());
  // The empty search text matches any message, so this counts all warnings; the next check shows
  // that the single one names the bad file.
  EXPECT_EQ(capture.Count("", base::LogLevel::Warning), 1) << bad.what;
  EXPECT_EQ(capture.Count(std::string("[DataSystem] Can not load ") + (_root.Shared() / bad.file).string(),
                          base::LogLevel::Warning),
            1);
  EXPECT_EQ(data.Get<UserRateData>().winGame, 4);
  // The null colour case has enableSound false before the bad value, yet true is expected: a
  // record that fails part way is dropped whole, not half applied.
  EXPECT_EQ(data.Get<UserSettingData>().enableSound, true);
  EXPECT_EQ(data.Get<UserInventoryData>().hint, 5);
  EXPECT_EQ(data.Get<UserGameData>().heart, 0);

  // The first save over the damaged file keeps its bytes under a "." name; later saves do not.
  auto& record = std::string(bad.file) == "Game.UserSettingData" ? static_cast<Data&>(data.Get<UserSettingData>())
                 : std::string(bad.file) == "Game.UserGameData"  ? static_cast<Data&>(data.Get<UserGameData>())
                                                                 : static_cast<Data&>(data.Get<UserInventoryData>());
  // Two saves in a row show that only the first one sets the old file aside; a second copy would
  // make kept hold 2 entries below.
  record.Save();
  record.Save();
  std::vector<fs::path> kept;
  for (const auto& p : Files::ListFiles(_root.Shared())) {
    if (p.filename().string().starts_with(std::string(".") + bad.file + ".unreadable-")) kept.push_back(p);
  }
  ASSERT_EQ(kept.size(), 1u);
  // Compared as raw bytes, since some of the contents are not valid text.
  EXPECT_EQ(Files::ReadBytes(kept[0]), bad.content);

  // The new file is whole, and the kept copy is never loaded.
  DataSystem again(_root.Path());
  capture.Clear();
  again.Load();
  EXPECT_EQ(capture.Count("", base::LogLevel::Warning), 0);
  // The damaged record started again from version 0, and the two saves above brought it to 2.
  EXPECT_EQ(again.GetData(record.Class()).Version, 2);
}

// The not JSON case passes its length, as the leading zero byte would otherwise end the literal at
// once: 3 escaped bytes and 8 characters make 11.
INSTANTIATE_TEST_SUITE_P(
    Files, BadInputTest,
    ::testing::Values(
        BadFile{"truncated", "Game.UserInventoryData", R"({"$type":"Game.UserInventoryData, Tessel","hint":7,"compl)"},
        BadFile{"wrongly typed", "Game.UserInventoryData", R"({"$type":"Game.UserInventoryData, Tessel","hint":"7"})"},
        BadFile{"unknown class", "Game.UserSettingData", R"({"$type":"Game.UserSettingsData, Tessel"})"},
        BadFile{"null colour", "Game.UserSettingData",
                R"({"$type":"Game.UserSettingData, Tessel","enableSound":false,"highlightColor":null})"},
        BadFile{"not JSON", "Game.UserGameData", std::string("\x00\xFF\xFE garbage", 11)},
        BadFile{"not an object", "Game.UserGameData", "[1,2,3]"},
        // Read as the rate record it names, it would replace the rate file's record (loaded first).
        BadFile{"another class", "Game.UserSettingData", R"({"$type":"Game.UserRateData, Tessel","winGame":99})"},
        BadFile{"deeply nested", "Game.UserInventoryData",
                R"({"$type":"Game.UserInventoryData, Tessel","completedLevelIds":[)" + std::string(50000, '[') +
                    std::string(50000, ']') + "]}"}),
    [](const auto& info) {
      std::string name = info.param.what;
      // Test names may not contain spaces, so "null colour" becomes "nullcolour".
      std::erase(name, ' ');
      return name;
    });

TEST_F(DataSystemTest, EmptyFileIsNoRecordAndNoMessage) {
  Write("Game.UserInventoryData", "");
  DataSystem data(_root.Path());
  base::LogCapture capture;
  data.Load();
  // Zero bytes are treated like a file that is not there, unlike a truncated one, which warns.
  EXPECT_EQ(capture.Count("", base::LogLevel::Warning), 0);
  EXPECT_EQ(data.Get<UserInventoryData>().hint, 5);
}

TEST_F(DataSystemTest, FailedWriteIsLoggedAndTheRecordStaysChanged) {
  // A plain file takes the folder's name, so the folder can not be created and the write has to
  // fail.
  Files::WriteText(_root.Path() / "SharedData", "a file where the folder should be");
  DataSystem data(_root.Path());
  data.Load();
  auto& settings = data.Get<UserSettingData>();
  settings.paperMode = true;
  base::LogCapture capture;
  EXPECT_NO_THROW(settings.Save());
  data.Flush();
  EXPECT_EQ(capture.Count("[DataSystem] Can not save Game.UserSettingData", base::LogLevel::Warning), 1);
  // Version counts the save itself and not its success, so it is 1 although nothing reached the
  // disk.
  EXPECT_EQ(settings.Version, 1);
  EXPECT_TRUE(settings.paperMode);
}

TEST_F(DataSystemTest, DontSaveRecordsCountButWriteNothing) {
  FixedClock clock(testing::kTestNow);
  DataSystem data(_root.Path());
  auto& record = data.Get<NotSaved>();
  int changed = 0;
  record.OnDataChanged.Add([&changed] { ++changed; });
  record.Save();
  EXPECT_EQ(record.Version, 1);
  EXPECT_EQ(record.UpdatedAt, testing::kTestNow);
  EXPECT_EQ(changed, 1);
  // Neither the shared folder nor the profile folder may appear, while the version, the time stamp
  // and the event behave as for a stored record.
  EXPECT_FALSE(Files::Exists(_root.Shared()));
  EXPECT_FALSE(Files::Exists(_root.Path() / DataSystem::kDefaultProfileId));
}

TEST_F(DataSystemTest, CommonRecordsShareOneFile) {
  {
    // No Flush is called in this block; the file is read after the store is destroyed, and by then
    // the write must be complete.
    DataSystem data(_root.Path());
    data.Get<CommonA>().value = 1;
    data.Get<CommonB>().value = 2;
    // Saving one common record writes the whole group: CommonB was never saved itself, but its
    // value 2 is in the file.
    data.Get<CommonA>().Save();
  }
  Json file = Json::parse(Files::ReadText(_root.Shared() / "Common"));
  ASSERT_TRUE(file.is_array());
  ASSERT_EQ(file.size(), 2u);
  EXPECT_EQ(file[0]["$type"], "Game.Tests.CommonA, Tessel");
  EXPECT_EQ(file[1]["value"], 2);
  DataSystem again(_root.Path());
  again.Load();
  EXPECT_EQ(again.Get<CommonA>().value, 1);
  EXPECT_EQ(again.Get<CommonB>().value, 2);
  EXPECT_EQ(again.GetGroupData({game::DataType::CommonShared, game::DataType::SeparatedShared}).size(), 2u);
}

TEST_F(DataSystemTest, RecordsInAnotherRecordsFileAreRefusedAndTheFileKeptAside) {
  Write("Game.UserInventoryData", R"({"$type":"Game.UserInventoryData, Tessel","hint":9})");
  // The inventory is saved to its own file; a copy in Common would replace it at every start.
  const std::string common =
      R"([{"$type":"Game.Tests.CommonA, Tessel","value":3},{"$type":"Game.UserInventoryData, Tessel","hint":1}])";
  Write("Common", common);
  Files::CreateFolders(_root.Path() / DataSystem::kDefaultProfileId);
  // A shared record in the profile folder is not where the record is saved either.
  Files::WriteText(_root.Path() / DataSystem::kDefaultProfileId / "Game.UserSettingData",
                   R"({"$type":"Game.UserSettingData, Tessel","enableSound":false})");
  DataSystem data(_root.Path());
  base::LogCapture capture;
  data.Load();
  // One warning for the inventory inside Common and one for the settings in the profile folder.
  EXPECT_EQ(capture.Count("", LogLevel::Warning), 2);
  EXPECT_EQ(capture.Count("[DataSystem] " + (_root.Shared() / "Common").string() +
                              " holds a Game.UserInventoryData, which is not saved there",
                          LogLevel::Warning),
            1);
  EXPECT_EQ(data.Get<UserInventoryData>().hint, 9);
  // Only the misplaced entry is refused; its neighbour in the same array still loads.
  EXPECT_EQ(data.Get<CommonA>().value, 3);
  EXPECT_TRUE(data.Get<UserSettingData>().enableSound);

  // This save rewrites Common without the refused inventory entry, so the old text must first be
  // kept under a dot name.
  data.Get<CommonA>().Save();
  int kept = 0;
  for (const auto& p : Files::ListFiles(_root.Shared())) {
    if (p.filename().string().starts_with(".Common.unreadable-")) {
      ++kept;
      EXPECT_EQ(Files::ReadText(p), common);
    }
  }
  EXPECT_EQ(kept, 1);
  DataSystem again(_root.Path());
  again.Load();
  // Still 9 from the inventory's own file; the copy with hint 1 had no effect on either start.
  EXPECT_EQ(again.Get<UserInventoryData>().hint, 9);
  EXPECT_EQ(again.Get<CommonA>().value, 3);
}

TEST_F(DataSystemTest, VersionStopsAtTheTop) {
  // A value a cloud copy or an old file may hold; counting on would be undefined and save it negative.
  Write("Game.UserRateData", R"({"$type":"Game.UserRateData, Tessel","Version":2147483646})");
  DataSystem data(_root.Path());
  data.Load();
  auto& rate = data.Get<UserRateData>();
  // 2147483646 + 1 is the largest 32-bit signed value; the second save has to leave it there.
  rate.Save();
  EXPECT_EQ(rate.Version, 2147483647);
  rate.Save();
  EXPECT_EQ(rate.Version, 2147483647);
  DataSystem again(_root.Path());
  again.Load();
  EXPECT_EQ(again.Get<UserRateData>().Version, 2147483647);
}

TEST_F(DataSystemTest, ProfileRecordsFollowTheProfile) {
  {
    DataSystem data(_root.Path());
    EXPECT_EQ(data.CurrentProfileId(), "DefaultProfile");
    EXPECT_EQ(data.FolderPath(game::DataType::SeparatedProfile), _root.Path() / "DefaultProfile");
    EXPECT_EQ(data.FolderPath(game::DataType::SeparatedShared), _root.Shared());
    data.Get<ProfileData>().value = 7;
    data.Get<UserInventoryData>().hint = 1;
    // Neither record was saved by hand, so the files checked below can only come from the switch
    // and the end of the block.
    data.Switch("Second");  // saves everything first
    EXPECT_EQ(data.FolderPath(game::DataType::SeparatedProfile), _root.Path() / "Second");
  }
  EXPECT_TRUE(Files::Exists(_root.Path() / "DefaultProfile" / "Game.Tests.ProfileData"));
  EXPECT_TRUE(Files::Exists(_root.Shared() / "Game.UserInventoryData"));
  DataSystem data(_root.Path());
  // The shared inventory loads together with the profile's record, whichever profile is named.
  data.Load("DefaultProfile");
  EXPECT_EQ(data.Get<ProfileData>().value, 7);
  EXPECT_EQ(data.Get<UserInventoryData>().hint, 1);
}

TEST_F(DataSystemTest, EventedRecordsHearLoadAndSave) {
  {
    DataSystem data(_root.Path());
    auto& record = data.Get<Evented>();
    EXPECT_EQ(record.loadedCalls, 1);  // registered from defaults counts as loaded
    record.Save();
    EXPECT_EQ(record.savedCalls, 1);
  }
  DataSystem data(_root.Path());
  data.Load();
  // The load from the file counts once, and fetching the record afterwards does not call the hook
  // again.
  EXPECT_EQ(data.Get<Evented>().loadedCalls, 1);
  EXPECT_EQ(data.Get<Evented>().Version, 1);
}

TEST_F(DataSystemTest, AFailingHookDoesNotMakeTheFileUnreadable) {
  Write("Game.Tests.FailingHook", R"({"$type":"Game.Tests.FailingHook, Tessel","value":3})");
  DataSystem data(_root.Path());
  base::LogCapture capture;
  data.Load();
  // The error is logged at Exception level and not as a warning, which is kept for files that can
  // not be read.
  EXPECT_EQ(capture.Count("[DataSystem] OnLoaded of Game.Tests.FailingHook", base::LogLevel::Exception), 1);
  EXPECT_EQ(capture.Count("", base::LogLevel::Warning), 0);
  EXPECT_EQ(data.Get<FailingHook>().value, 3);
  data.Get<FailingHook>().Save();
  // Had the failed hook marked the file as unreadable, this save would have left a dot copy beside
  // it.
  EXPECT_EQ(SharedFiles(), std::vector<std::string>{"Game.Tests.FailingHook"});  // nothing set aside
}

TEST_F(DataSystemTest, CustomFilesLiveBesideTheRecord) {
  DataSystem data(_root.Path());
  auto& inventory = data.Get<UserInventoryData>();
  inventory.SaveCustom("note.txt", "héllo");
  data.Flush();
  EXPECT_EQ(Files::ReadText(_root.Shared() / "Custom_Game.UserInventoryData" / "note.txt"), "héllo");
  EXPECT_EQ(inventory.LoadCustom("note.txt"), "héllo");
  // A missing custom file reads as empty text, so callers can not tell it from an empty one.
  EXPECT_EQ(inventory.LoadCustom("missing.txt"), "");
  inventory.DeleteCustom("note.txt");
  EXPECT_EQ(inventory.LoadCustom("note.txt"), "");

  UserInventoryData loose;  // not registered: nothing bound, nothing happens
  loose.SaveCustom("x", "y");
  EXPECT_EQ(loose.LoadCustom("x"), "");
}

// A default can be a record object, JSON text for the class given as template argument, or a list
// whose entries name their class in $type.
TEST_F(DataSystemTest, DefaultsSeedRecordsWithoutAFile) {
  DataSystem data(_root.Path());
  UserInventoryData seed;
  seed.hint = 42;
  data.SetDefault(seed);
  data.SetDefault<UserSettingData>(std::string(R"({"enableMusic":false})"));
  data.SetDefault<UserRateData>(std::string());  // ignored
  data.SetListDefault(R"([{"$type":"Game.UserGameData, Tessel","heart":3}])");
  data.Load();
  EXPECT_EQ(data.Get<UserInventoryData>().hint, 42);
  EXPECT_FALSE(data.Get<UserSettingData>().enableMusic);
  EXPECT_EQ(data.Get<UserGameData>().heart, 3);
  EXPECT_EQ(data.Get<UserRateData>().winGame, 0);

  DataSystem broken(_root.Path());
  broken.SetDefault<UserSettingData>(std::string(R"({"enableMusic":)"));
  base::LogCapture capture;
  // The capture starts after SetDefault, so the one entry shows that the broken text is reported
  // when the record is first fetched.
  auto& settings = broken.Get<UserSettingData>();
  EXPECT_EQ(capture.Count("[DataSystem] Can not read the default of Game.UserSettingData", base::LogLevel::Exception),
            1);
  EXPECT_TRUE(settings.enableMusic);
  // The record built after the failed default is registered like any other; a second fetch returns
  // it and does not read the text again.
  EXPECT_EQ(&settings, &broken.Get<UserSettingData>());
}

TEST_F(DataSystemTest, ScrambledFilesRoundTripWithTheSameKey) {
  {
    DataSystem data(_root.Path());
    // The key must be set before the first save or load; the reading store below needs the same
    // one.
    data.SetDataCrypto(std::make_unique<SimpleDataCrypto>("k3y"));
    data.Get<UserInventoryData>().completedLevelIds = {"cat"};
    data.Get<UserInventoryData>().Save();
  }
  std::string bytes = Files::ReadBytes(_root.Shared() / "Game.UserInventoryData");
  // Not even a field name may be found as plain text in the file.
  EXPECT_EQ(bytes.find("completedLevelIds"), std::string::npos);
  DataSystem data(_root.Path());
  data.SetDataCrypto(std::make_unique<SimpleDataCrypto>("k3y"));
  data.Load();
  EXPECT_EQ(data.Get<UserInventoryData>().completedLevelIds, std::vector<std::string>{"cat"});
}

TEST_F(DataSystemTest, ReloadKeepsHandedOutRecordsAlive) {
  DataSystem data(_root.Path());
  auto& first = data.Get<UserInventoryData>();
  first.hint = 2;
  first.Save();
  // No flush comes before this, so the load itself must see the save above: hint is 2 in the new
  // instance.
  data.Load();  // a second load registers a new instance of the class
  auto& second = data.Get<UserInventoryData>();
  EXPECT_NE(&first, &second);
  EXPECT_EQ(second.hint, 2);
  first.hint = 3;  // still a valid object
  // The replaced instance lives on for those who hold a reference, but only the new one belongs to
  // the group.
  EXPECT_EQ(data.GetGroupData({game::DataType::SeparatedShared}).size(), 1u);
}

}  // namespace
}  // namespace game
