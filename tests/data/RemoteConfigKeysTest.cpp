// Remote values into RemoteConfigData: each key replaces exactly its own sub-record; a bad value
// changes nothing; versions of the update offer compare component by component.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "data/DataSystem.h"
#include "data/DataTestUtil.h"
#include "records/AppUpdateConfig.h"
#include "records/RemoteConfigKeys.h"

namespace game {
namespace {

// Components compare as numbers from left to right, so 1.10 is above 1.9 and 01.2 equals 1.2. A
// missing component is not read as zero: when all shared components are equal the shorter version
// is the lower one, which puts 1.2 below 1.2.0.
TEST(AppVersionTest, ComparesComponentByComponent) {
  struct Case {
    const char* a;
    const char* b;
    int expected;  // sign of a <=> b
  };
  const Case cases[] = {
      {"1.4.2", "1.4.2", 0},    {"1.4.2", "1.5", -1}, {"1.5", "1.4.9", 1}, {"1.2", "1.2.0", -1},
      {"1.2.0", "1.2", 1},      {"1.10", "1.9", 1},   {"2.0", "10.0", -1}, {"1.2.3.4", "1.2.3", 1},
      {"0.1.0", "0.1.0.0", -1}, {"01.2", "1.2", 0},
  };
  for (const Case& c : cases) {
    const auto a = AppVersion::Parse(c.a), b = AppVersion::Parse(c.b);
    // Both must have parsed before they are dereferenced below.
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    const auto order = *a <=> *b;
    // The result of <=> is an ordering type that can only be compared with zero, so it is turned
    // into -1, 0 or 1 to match the table.
    const int sign = order < 0 ? -1 : (order > 0 ? 1 : 0);
    EXPECT_EQ(sign, c.expected) << c.a << " vs " << c.b;
  }
}

// The whole text must fit the pattern: an empty component, a sign, a letter or a leading space
// refuses it, and so does a count of one or five.
TEST(AppVersionTest, RefusesWhatIsNotTwoToFourNumbers) {
  for (const char* bad : {"", "1", "1.2.3.4.5", "1..2", "1.2.", ".1.2", "1.2a", "v1.2", "1.-2", " 1.2"})
    EXPECT_FALSE(AppVersion::Parse(bad)) << "'" << bad << "'";
}

// Writes the config to JSON before and after the change and compares it member by member. A member
// added to the record later is covered without touching this test.
TEST(RemoteConfigKeysTest, EachKeyReplacesOnlyItsSubRecord) {
  struct Case {
    const char* key;
    const char* text;
  };
  const Case cases[] = {
      {kHeartConfigsKey, R"({"newGame": [{"size": 10, "heart": 7}]})"},
      {kHintConfigsKey, R"({"watchAdReward": 9})"},
      {kCrossPromoKey, R"([{"id": "other", "enabled": true}])"},
      {kRateConfigKey, R"({"minWinGame": 10})"},
  };
  for (const Case& c : cases) {
    RemoteConfigData before;
    before.rate.minWinGame = 3;  // a stored value that a rate_config without it must not keep
    RemoteConfigData after = before;
    ASSERT_EQ(ApplyRemoteKey(c.key, c.text, after), RemoteKeyResult::Replaced) << c.key;
    const Json b = WriteJson(before), a = WriteJson(after);
    // Wrapping the constant in std::string makes == compare characters, where two plain pointers
    // would compare addresses. The last branch takes whatever key is left, so a new case for
    // another sub-record needs its own branch or the test will expect rate to change.
    const std::string changedMember = c.key == std::string(kHeartConfigsKey)  ? "ingameHeart"
                                      : c.key == std::string(kHintConfigsKey) ? "ingameHint"
                                      : c.key == std::string(kCrossPromoKey)  ? "crossPromos"
                                                                              : "rate";
    for (auto it = b.begin(); it != b.end(); ++it) {
      if (it.key() == changedMember) {
        // This works only while each case's text differs from the value it replaces, so choose
        // non-default values for new cases.
        EXPECT_NE(*it, a[it.key()]) << c.key;
      } else {
        EXPECT_EQ(*it, a[it.key()]) << c.key << " touched " << it.key();
      }
    }
  }
}

// A key's value is read into a fresh sub-record and not merged into the stored one. Members
// missing from the text therefore get their defaults, even where the stored record held something
// else.
TEST(RemoteConfigKeysTest, ReplacedSubRecordsStartFromDefaults) {
  RemoteConfigData config;
  config.rate.minWinGame = 3;
  config.rate.useNewFormat = false;
  // Member names match in any letter case, and an unknown member is ignored without failing the
  // key.
  ASSERT_EQ(ApplyRemoteKey(kRateConfigKey, R"({"minwingame": 10, "unknown": 1})", config), RemoteKeyResult::Replaced);
  EXPECT_EQ(config.rate.minWinGame, 10);
  EXPECT_TRUE(config.rate.useNewFormat);
  EXPECT_EQ(config.rate.laterTimeToShow, 1209600);

  ASSERT_EQ(ApplyRemoteKey(kHeartConfigsKey, R"({"newGame": [{"size": 10, "heart": 7}]})", config),
            RemoteKeyResult::Replaced);
  // Only size 10 is in the new table, so size 15 gets the fallback. The text has no reward list,
  // so that answer comes from the defaults.
  EXPECT_EQ(config.ingameHeart.GetNewGame({10, 10}), 7);
  EXPECT_EQ(config.ingameHeart.GetNewGame({15, 15}), InGameHeartConfig::kFallbackHeart);
  EXPECT_EQ(config.ingameHeart.GetReward({15, 15}), 5);

  config.crossPromos.resize(2);
  // An empty list is a real value and clears both stored entries, unlike an empty text, which
  // changes nothing.
  ASSERT_EQ(ApplyRemoteKey(kCrossPromoKey, "[]", config), RemoteKeyResult::Replaced);
  EXPECT_TRUE(config.crossPromos.empty());
}

TEST(RemoteConfigKeysTest, BadOrEmptyValuesKeepTheStoredOne) {
  struct Case {
    const char* key;
    const char* text;
    RemoteKeyResult expected;
  };
  // Empty text and null count as no value, while a wrong type or broken JSON is invalid. The list
  // with "two" starts with a good element, which shows that a value failing half-way leaves
  // nothing behind.
  const Case cases[] = {
      {kRateConfigKey, "", RemoteKeyResult::Empty},
      {kRateConfigKey, "null", RemoteKeyResult::Empty},
      {kRateConfigKey, R"({"minWinGame": "ten"})", RemoteKeyResult::Invalid},
      {kRateConfigKey, "{not json", RemoteKeyResult::Invalid},
      {kHeartConfigsKey, R"({"newGame": {"size": 1}})", RemoteKeyResult::Invalid},
      {kHintConfigsKey, R"({"dailyRewardHints": [1, "two"]})", RemoteKeyResult::Invalid},
      {kCrossPromoKey, R"({"id": "not a list"})", RemoteKeyResult::Invalid},
      {"something_else", "{}", RemoteKeyResult::Unknown},
  };
  for (const Case& c : cases) {
    RemoteConfigData config;
    // Every sub-record a key could replace gets stored content, so a refused value that reset one
    // to its defaults would be noticed too.
    config.rate.minWinGame = 3;
    config.ingameHeart.newGame = {{10, 9}};
    config.ingameHint.dailyRewardHints = {4};
    config.crossPromos.resize(1);
    const Json before = WriteJson(config);
    std::string error;
    EXPECT_EQ(ApplyRemoteKey(c.key, c.text, config, &error), c.expected) << c.key << " " << c.text;
    EXPECT_EQ(WriteJson(config), before) << c.key << " " << c.text;
    // The error text is filled for Invalid alone. Empty and Unknown leave it empty.
    EXPECT_EQ(error.empty(), c.expected != RemoteKeyResult::Invalid) << c.text;
  }
}

// Runs each text through both ApplyRemoteKey and CheckRemoteValue, which must agree on the verdict
// and on the reason. One bad entry refuses the whole value, even when the entries before it are
// fine.
TEST(RemoteConfigKeysTest, ValuesOutsideTheirBoundsAreRefusedWhole) {
  struct Case {
    const char* key;
    const char* text;
    const char* says;  // part of the error; null: accepted
  };
  // The accepted and refused rows mark the limits from both sides: hint amounts run from 0 to 999,
  // sizes from 1 to 100 and hearts from 1 to 99.
  const Case cases[] = {
      {kHintConfigsKey, R"({"dailyRewardHints": [2147483647]})", "dailyRewardHints: amount 2147483647"},
      {kHintConfigsKey, R"({"dailyRewardHints": [1, -1]})", "amount -1"},
      {kHintConfigsKey, R"({"dailyRewardHints": [1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1]})",
       "32 days"},
      {kHintConfigsKey, R"({"watchAdReward": 2147483647})", "watchAdReward"},
      {kHintConfigsKey, R"({"watchAdReward": 1000})", "watchAdReward 1000"},
      {kHintConfigsKey, R"({"maxReceivedDailyReward": -5})", "maxReceivedDailyReward"},
      {kHintConfigsKey, R"({"filling": [{"size": 10, "fill": 100000}]})", "fill 100000"},
      {kHintConfigsKey, R"({"filling": [{"size": 0, "fill": 3}]})", "size 0"},
      {kHeartConfigsKey, R"({"newGame": [{"size": 10, "heart": 1000000000}]})", "newGame: heart 1000000000"},
      {kHeartConfigsKey, R"({"reward": [{"size": 10, "heart": 0}]})", "reward: heart 0"},
      {kHeartConfigsKey, R"({"newGame": [{"size": 101, "heart": 5}]})", "size 101"},
      // The edges themselves are fine.
      {kHintConfigsKey, R"({"watchAdReward": 999, "maxReceivedDailyReward": 0, "dailyRewardHints": [0, 999]})",
       nullptr},
      {kHintConfigsKey, R"({"dailyRewardHints": []})", nullptr},
      {kHeartConfigsKey, R"({"newGame": [{"size": 1, "heart": 1}], "reward": [{"size": 100, "heart": 99}]})", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RemoteConfigData config;
    const Json before = WriteJson(config);
    std::string error;
    const RemoteKeyResult result = ApplyRemoteKey(c.key, c.text, config, &error);
    if (!c.says) {
      EXPECT_EQ(result, RemoteKeyResult::Replaced) << error;
      // An empty string from CheckRemoteValue means the value would be accepted.
      EXPECT_EQ(CheckRemoteValue(c.key, c.text), "");
      continue;
    }
    EXPECT_EQ(result, RemoteKeyResult::Invalid);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(WriteJson(config), before);
    EXPECT_NE(CheckRemoteValue(c.key, c.text).find(c.says), std::string::npos);
  }
}

TEST(RemoteConfigKeysTest, AStoredOutOfBoundsTableGoesBackToTheBuiltInOne) {
  testing::TempRoot root;
  // Opening the stream below does not create folders, and no DataSystem exists yet that could have
  // made this one.
  std::filesystem::create_directories(root.Shared());
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before Load reads it.
  std::ofstream(root.Shared() / RemoteConfigData::kFullName)
      << R"({"ingameHeart": {"newGame": [{"size": 10, "heart": 1000000000}]},
            "ingameHint": {"watchAdReward": 7, "dailyRewardHints": [2147483647]},
            "rate": {"minWinGame": 4}})";
  DataSystem data(root.Path());
  data.Load();
  const auto& config = data.Get<RemoteConfigData>();
  EXPECT_EQ(config.ingameHeart.GetNewGame({10, 10}), InGameHeartConfig().GetNewGame({10, 10}));
  EXPECT_EQ(config.ingameHint.dailyRewardHints, InGameHintConfig().dailyRewardHints);
  // The stored 7 is lost because dailyRewardHints beside it is out of bounds: the whole sub-record
  // goes back to its defaults, not just the bad member.
  EXPECT_EQ(config.ingameHint.watchAdReward, InGameHintConfig().watchAdReward);
  EXPECT_EQ(config.rate.minWinGame, 4);  // what was within bounds stays
}

TEST(RemoteConfigKeysTest, ChecksTheUpdateOfferVersion) {
  EXPECT_EQ(CheckRemoteValue(kVersionConfigKey, R"({"version": "1.5", "force": false})"), "");
  EXPECT_NE(CheckRemoteValue(kVersionConfigKey, R"({"version": "1.5beta"})"), "");
  EXPECT_NE(CheckRemoteValue(kVersionConfigKey, R"({"force": "yes"})"), "");
  // An empty object is a valid rate value because each missing member has a default. A list has
  // the wrong shape.
  EXPECT_EQ(CheckRemoteValue(kRateConfigKey, "{}"), "");
  EXPECT_NE(CheckRemoteValue(kRateConfigKey, "[]"), "");
}

}  // namespace
}  // namespace game
