/*
 * Checks FilePreferences mostly by changing one instance and reading the same file through a new
 * one, which shows what reached the disk. Set calls change memory, and Flush or destruction writes
 * the file. Damaged stores are planted with Files::WriteText before an instance opens them. A
 * LogCapture has to exist before the call whose warnings it counts, so its place in a test decides
 * what is counted.
 */
#include "platform/Preferences.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/Log.h"
#include "platform/Files.h"

namespace fs = std::filesystem;
using namespace platform;

namespace {

class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    _root = fs::temp_directory_path() /
            ("tessel-prefs-" + std::to_string(::getpid()) + "-" + std::to_string(std::random_device{}()));
    fs::create_directories(_root);
    // Only the path is set: the store does not exist until a test writes it, so a first instance
    // starts from a missing file.
    _file = _root / FilePreferences::kFileName;
  }
  void TearDown() override { fs::remove_all(_root); }
  fs::path _root;
  fs::path _file;
};

TEST_F(PreferencesTest, ValuesSurviveANewInstance) {
  {
    FilePreferences prefs(_file);
    prefs.SetInt("GDPR_Consent", 1);
    prefs.SetInt("negative", -42);
    prefs.SetString("name", "Zoë \xE2\x9C\x93");
    // An empty string is a stored value, not an absent key: HasKey finds it below and the fallback
    // is not used.
    prefs.SetString("empty", "");
    prefs.Flush();
  }
  FilePreferences again(_file);
  EXPECT_EQ(again.GetInt("GDPR_Consent"), 1);
  EXPECT_EQ(again.GetInt("negative"), -42);
  EXPECT_EQ(again.GetString("name"), "Zoë \xE2\x9C\x93");
  EXPECT_TRUE(again.HasKey("empty"));
  EXPECT_EQ(again.GetString("empty", "fallback"), "");
  EXPECT_EQ(again.GetInt("absent", 7), 7);
  EXPECT_EQ(again.GetString("absent", "d"), "d");
}

TEST_F(PreferencesTest, KindMismatchAndDeleteGiveTheDefault) {
  FilePreferences prefs(_file);
  prefs.SetString("k", "text");
  EXPECT_EQ(prefs.GetInt("k", 3), 3);
  // A key holds one value of one kind, so this write removes the text and GetString falls back to
  // its default.
  prefs.SetInt("k", 9);  // replaces the string
  EXPECT_EQ(prefs.GetString("k", "none"), "none");
  EXPECT_EQ(prefs.GetInt("k"), 9);
  prefs.DeleteKey("k");
  EXPECT_FALSE(prefs.HasKey("k"));
  prefs.Flush();
  EXPECT_FALSE(FilePreferences(_file).HasKey("k"));
}

TEST_F(PreferencesTest, DestructionFlushesAndUnflushedChangesAreNotOnDisk) {
  // Held by pointer so that reset() can destroy it between the two checks, with no Flush call.
  auto prefs = std::make_unique<FilePreferences>(_file);
  prefs->SetInt("a", 1);
  EXPECT_FALSE(Files::Exists(_file));
  prefs.reset();
  EXPECT_EQ(FilePreferences(_file).GetInt("a"), 1);
}

TEST_F(PreferencesTest, CorruptStoreIsLoggedAndStartsEmpty) {
  // Well-formed JSON, but 50000 arrays deep, which could exhaust the stack of a recursive reader.
  // The store has to be refused as a whole: "a" is not found although it stands before the deep
  // part.
  const std::string deep = "{\"a\": 1, \"z\": " + std::string(50000, '[') + std::string(50000, ']') + "}";
  // "[1,2,3]" and "null" parse as JSON but are not objects, so they count as corrupt just like the
  // truncated and the binary text.
  for (const std::string& content :
       {std::string("{\"a\": 1"), std::string("[1,2,3]"), std::string("\xFF\xFE garbage"), std::string("null"), deep}) {
    Files::WriteText(_file, content);
    base::LogCapture capture;
    FilePreferences prefs(_file);
    // Counted before the Flush below, since setting the damaged file aside logs a "[Prefs]"
    // warning of its own. The excerpt keeps the deep case from filling the failure message.
    EXPECT_EQ(capture.Count("[Prefs]", base::LogLevel::Warning), 1) << content.substr(0, 40);
    EXPECT_FALSE(prefs.HasKey("a"));
    prefs.SetInt("b", 2);
    prefs.Flush();
    EXPECT_EQ(FilePreferences(_file).GetInt("b"), 2) << content.substr(0, 40);
  }
}

// What was there may hold a sign-in's device identity: it is kept beside the new store, byte for byte,
// and a later store (readable again) is written over normally.
TEST_F(PreferencesTest, AnUnreadableStoreIsKeptAsideBeforeTheFirstWrite) {
  // The control byte and the invalid UTF-8 byte would not survive parsing and rewriting, so
  // equality later proves a raw copy.
  const std::string damaged = "{\"GDPR_Consent\": 1, \"device_identity\": \"secret\x01\xFF";
  Files::WriteText(_file, damaged);
  // Scans the folder afresh at each call, so the same check works before the first write, after it
  // and after the second damage.
  auto KeptFiles = [&] {
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(_root)) {
      if (entry.path().filename().string().starts_with(".preferences.json.unreadable-")) kept.push_back(entry.path());
    }
    return kept;
  };
  {
    FilePreferences prefs(_file);
    EXPECT_FALSE(prefs.HasKey("GDPR_Consent"));
    prefs.Flush();  // nothing changed: nothing written, nothing moved
    EXPECT_EQ(Files::ReadText(_file), damaged);
    EXPECT_TRUE(KeptFiles().empty());
    prefs.SetInt("GDPR_Consent", 1);
    base::LogCapture capture;
    prefs.Flush();
    EXPECT_EQ(capture.Count("[Prefs] Kept the unreadable", base::LogLevel::Warning), 1);
    ASSERT_FALSE(prefs.KeptAside().empty());
    EXPECT_EQ(Files::ReadText(prefs.KeptAside()), damaged);
    // The store on disk is readable by now, so this second write must not set anything aside.
    prefs.SetInt("GDPR_Consent", 2);
    prefs.Flush();
  }
  ASSERT_EQ(KeptFiles().size(), 1u) << "kept once, not again at every write";
  EXPECT_EQ(FilePreferences(_file).GetInt("GDPR_Consent"), 2);

  // Damaged again in the same second: a second copy beside the first, neither lost.
  Files::WriteText(_file, "garbage");
  {
    FilePreferences prefs(_file);
    prefs.SetInt("a", 1);
  }
  // The destructor did the write in the block above, so the copies can be looked for only after
  // it.
  const auto kept = KeptFiles();
  ASSERT_EQ(kept.size(), 2u);
  std::vector<std::string> contents;
  for (const auto& k : kept) contents.push_back(Files::ReadText(k));
  // directory_iterator promises no order. Sorted, "garbage" comes first because 'g' is below '{'.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"garbage", damaged}));
}

TEST_F(PreferencesTest, IntegersOutsideTheIntRangeKeepTheDefault) {
  // get<int>() would read 4294967297 as 1 and -4294967295 as 1.
  Files::WriteText(_file, R"({"big": 4294967297, "low": -4294967295, "over": 2147483648, "under": -2147483649,
                              "max": 2147483647, "min": -2147483648, "name": "x"})");
  // Opened before the instance, so a warning counts whether it comes on loading or on reading.
  base::LogCapture capture;
  FilePreferences prefs(_file);
  for (const char* key : {"big", "low", "over", "under"}) {
    // The default 7 differs from the wrapped value 1 and from 0, so neither can pass for it.
    EXPECT_EQ(prefs.GetInt(key, 7), 7) << key;
    EXPECT_FALSE(prefs.HasKey(key)) << key;
  }
  // One warning per key, four in all, although each key is asked for twice. "over" and "under" lie
  // just one step outside the range, "max" and "min" on its ends.
  EXPECT_EQ(capture.Count("out of range", base::LogLevel::Warning), 4);
  EXPECT_EQ(prefs.GetInt("max"), 2147483647);
  // Written as a subtraction because 2147483648 does not fit an int, so the plain literal would
  // have a wider type.
  EXPECT_EQ(prefs.GetInt("min"), -2147483647 - 1);
  EXPECT_EQ(prefs.GetString("name"), "x");
}

TEST_F(PreferencesTest, UnwritableStoreIsLoggedNotThrown) {
  FilePreferences prefs(_root / "file-as-folder" / "x" / "prefs.json");
  // A plain file now stands where the store's parent folder would have to be, so the folders can
  // not be created and the write must fail.
  Files::WriteText(_root / "file-as-folder", "I am a file");
  prefs.SetInt("a", 1);
  base::LogCapture capture;
  EXPECT_NO_THROW(prefs.Flush());
  EXPECT_EQ(capture.Count("[Prefs] Can not write", base::LogLevel::Warning), 1);
}

}  // namespace
