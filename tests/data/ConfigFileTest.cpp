/*
 * Checks how a JSON configuration file is read and applied to a plain struct. Loading yields a
 * JSON object or nothing, with one log line on failure; a table of field descriptions then copies
 * the values it finds into the struct. A rejected value leaves its member as it was and logs one
 * warning, so the struct's initial values serve as the fallback. The tests capture the log to
 * check that messages and values agree.
 */
#include "data/ConfigFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "base/Log.h"

namespace game {
namespace {

namespace fs = std::filesystem;

struct Sample {
  float speed = 2;
  bool enabled = true;
  std::string name = "plain";
  engine::Color tint{1, 1, 1, 1};
  int custom = 0;
};

// Each entry ties a JSON key to a member and a warning text, where {0} becomes the key and {1} the
// value kept. The dot in motion.speed steps into a nested object.
const ConfigFields<Sample>& Fields() {
  static const ConfigFields<Sample> fields = {
      ConfigNumber("motion.speed", &Sample::speed, "[Test] bad {0}, kept {1}", 0, 10),
      ConfigValue("enabled", &Sample::enabled, "[Test] bad {0}, kept {1}"),
      ConfigValue("name", &Sample::name, "[Test] bad {0}, kept {1}",
                  std::function<bool(const std::string&)>([](const std::string& s) { return !s.empty(); })),
      ConfigColor("tint", &Sample::tint, "[Test] bad {0}, kept {1}"),
      ConfigCustom<Sample>(
          "custom",
          [](const Json& v, Sample& s) {
            // An exception from a custom reader must end as the field's warning, as the case with
            // "x" below shows, and not escape from ApplyConfig.
            if (v.is_string()) throw std::runtime_error("no text here");
            s.custom = v.get<int>();
            return true;
          },
          "[Test] bad {0}"),
  };
  return fields;
}

class ConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override { base::Log::SetStderr(false); }
  void TearDown() override { fs::remove_all(_dir); }
  fs::path Write(const std::string& name, const std::string& text) {
    fs::create_directories(_dir);
    // The temporary stream is destroyed at the end of this statement, so the text is flushed and
    // the file closed before a test opens it.
    std::ofstream(_dir / name, std::ios::binary) << text;
    return _dir / name;
  }
  const ConfigFileMessages kMessages{"[Test] no file {0}", "[Test] unreadable {0}"};
  // The process id keeps test processes that run at the same time out of each other's folder.
  fs::path _dir = fs::temp_directory_path() / ("tessel-config-" + std::to_string(::getpid()));
};

TEST_F(ConfigFileTest, GoodValuesApplyAndEachBadOneKeepsItsDefaultWithAWarning) {
  base::LogCapture log;
  // The text begins with the UTF-8 byte order mark, which must not make the parse fail.
  auto root = ConfigFile::Load(Write("good.json",
                                     "\xEF\xBB\xBF"
                                     R"({"motion": {"speed": 4.5}, "enabled": false,
      "name": "fancy", "tint": "#FF000080", "custom": 7, "unknown": 1})"),
                               kMessages);
  ASSERT_TRUE(root);
  Sample good;
  ApplyConfig(*root, Fields(), good);
  EXPECT_FLOAT_EQ(good.speed, 4.5f);
  EXPECT_FALSE(good.enabled);
  EXPECT_EQ(good.name, "fancy");
  EXPECT_FLOAT_EQ(good.tint.g, 0);
  EXPECT_EQ(good.custom, 7);
  EXPECT_EQ(log.Count("[Test]"), 0);

  struct Case {
    const char* text;
    const char* warning;  // empty: nothing logged
  };
  const Case cases[] = {
      {R"({"motion": {"speed": 11}})", "[Test] bad motion.speed, kept 2"},
      {R"({"motion": {"speed": "fast"}})", "[Test] bad motion.speed, kept 2"},
      {R"({"motion": 3})", ""},  // the outer object is not there: nothing to read
      {R"({"enabled": 1})", "[Test] bad enabled, kept True"},
      {R"({"name": ""})", "[Test] bad name, kept plain"},
      {R"({"name": null})", "[Test] bad name, kept plain"},
      {R"({"tint": "#12"})", "[Test] bad tint, kept #FFFFFFFF"},
      {R"({"custom": "x"})", "[Test] bad custom"},
  };
  const Sample defaults;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    base::LogCapture bad;
    Sample s;
    ApplyConfig(*ConfigFile::ParseObject(c.text), Fields(), s);
    EXPECT_FLOAT_EQ(s.speed, defaults.speed);
    EXPECT_EQ(s.enabled, defaults.enabled);
    EXPECT_EQ(s.name, defaults.name);
    EXPECT_EQ(s.tint, defaults.tint);
    EXPECT_EQ(s.custom, defaults.custom);
    const auto entries = bad.Entries();
    // An empty warning text starts with its terminating zero, so this is false for the case that
    // expects silence.
    if (*c.warning) {
      ASSERT_EQ(entries.size(), 1u);
      EXPECT_EQ(entries[0].message, c.warning);
      EXPECT_EQ(entries[0].level, base::LogLevel::Warning);
    } else {
      EXPECT_TRUE(entries.empty());
    }
  }
}

TEST_F(ConfigFileTest, MissingOversizedAndMalformedFilesAreOneLineEach) {
  struct Case {
    std::string name, text;
    const char* message;
  };
  // The last text exceeds the limit by the 12 characters of JSON around its kMaxBytes letters; the
  // one before it is far shorter but nested 50000 deep.
  const Case cases[] = {
      {"truncated.json", R"({"enabled": tr)", "[Test] unreadable"},
      {"list.json", "[1, 2]", "[Test] unreadable"},
      {"empty.json", "", "[Test] unreadable"},
      {"deep.json", "{\"a\": " + std::string(50000, '[') + std::string(50000, ']') + "}", "[Test] unreadable"},
      {"huge.json", "{\"name\": \"" + std::string(ConfigFile::kMaxBytes, 'x') + "\"}", "[Test] unreadable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    base::LogCapture log;
    EXPECT_FALSE(ConfigFile::Load(Write(c.name, c.text), kMessages));
    EXPECT_EQ(log.Count(c.message, base::LogLevel::Warning), 1);
    EXPECT_EQ(log.Entries().size(), 1u);
  }
  base::LogCapture log;
  EXPECT_FALSE(
      ConfigFile::Load(_dir / "none.json", {"[Test] no file {0}", "[Test] unreadable {0}", base::LogLevel::Error}));
  EXPECT_EQ(log.Count("[Test] no file " + (_dir / "none.json").string(), base::LogLevel::Error), 1);
  EXPECT_FALSE(ConfigFile::ReadText(_dir));  // a folder is no file

  // The limit is the text's size: a file exactly at it still reads.
  const auto edge = Write("edge.txt", std::string(100, 'a'));
  EXPECT_EQ(ConfigFile::ReadText(edge, 100)->size(), 100u);
  EXPECT_EQ(ConfigFile::Read(edge, 99).status, ConfigFile::Status::TooLarge);
}

}  // namespace
}  // namespace game
