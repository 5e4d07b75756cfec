/*
 * Pins the JSON and the addresses exchanged with the cloud save service by calling the protocol
 * functions directly, without a network. Inventories go to JSON and back, answers are parsed from
 * literal text, and addresses are built from a base URL that must first pass a check. The two
 * tests of that check share the settings locator: they point it at a local object and reset it
 * before that object goes away.
 */
#include "services/cloud/UserDataProtocol.h"

#include <gtest/gtest.h>

#include "base/Locator.h"
#include "base/Log.h"
#include "services/DeploymentSettings.h"

namespace game::cloud {
namespace {

TEST(UserDataProtocolTest, InventoryTravelsWithoutTypeTagAndReadsBack) {
  UserInventoryData inv;
  // Differs from the default of 5, so a member lost on the way out or back would show up in the
  // checks below.
  inv.hint = 12;
  inv.lastReceiveDailyReward = 19000;
  inv.dailyRewardDay = 3;
  inv.completedLevelIds = {"animals_1", "food_2"};
  inv.milestones = {10, 20};
  inv.shownTutorialIds = {"fill"};
  inv.UpdatedAt = 1700000000;
  inv.Version = 7;
  const Json json = InventoryToJson(inv);
  EXPECT_FALSE(json.contains("$type"));
  std::vector<std::string> names;
  for (auto it = json.begin(); it != json.end(); ++it) names.push_back(it.key());
  // Compares names and order together, so a member that is added, renamed or moved fails here too.
  EXPECT_EQ(names, (std::vector<std::string>{"hint", "lastReceiveDailyReward", "dailyRewardDay", "completedLevelIds",
                                             "milestones", "shownTutorialIds", "UpdatedAt", "Version"}));

  const UserInventoryData back = InventoryFromJson(json);
  EXPECT_EQ(back.hint, 12);
  EXPECT_EQ(back.lastReceiveDailyReward, 19000);
  EXPECT_EQ(back.dailyRewardDay, 3);
  EXPECT_EQ(back.completedLevelIds, inv.completedLevelIds);
  EXPECT_EQ(back.milestones, inv.milestones);
  EXPECT_EQ(back.shownTutorialIds, inv.shownTutorialIds);
  EXPECT_EQ(back.UpdatedAt, 1700000000);
  EXPECT_EQ(back.Version, 7);
}

TEST(UserDataProtocolTest, UnknownMembersAreIgnoredAndAbsentOnesKeepDefaults) {
  const auto r = ParseDownloadResponse(
      R"({"success":true,"errorCode":0,"extra":[1],"data":{"completedLevelIds":["a"],"owner":"x","Version":4}})");
  ASSERT_TRUE(r.data);
  EXPECT_EQ(r.data->completedLevelIds, std::vector<std::string>{"a"});
  // The answer has no hint, so the value a fresh inventory starts with remains.
  EXPECT_EQ(r.data->hint, 5);
  EXPECT_EQ(r.data->Version, 4);
  EXPECT_TRUE(r.success);
}

TEST(UserDataProtocolTest, DownloadResponses) {
  struct Case {
    const char* body;
    bool throws;
    // Looked at only when throws is false.
    bool hasData;
  };
  // A null data member and a missing one both give an empty optional without an error, while an
  // empty object gives a value. A known member of the wrong type, a top level that is not an
  // object, cut-off JSON and an empty body all throw.
  const Case cases[] = {
      {R"({"success":true,"errorCode":0,"data":null})", false, false},
      {R"({"success":false,"errorCode":3})", false, false},
      // Members the client does not read may have any shape.
      {R"({"success":"yes","errorCode":"E1","data":{}})", false, true},
      {R"({"data":{"completedLevelIds":"a"}})", true, false},
      {R"({"data":{"milestones":["ten"]}})", true, false},
      {R"({"data":{"Version":"4"}})", true, false},
      {R"({"data":"a,b"})", true, false},
      {R"([{"data":{}}])", true, false},
      {R"({"data":{"completedLevelIds":["a"])", true, false},
      {"", true, false},
      {"<html>502 Bad Gateway</html>", true, false},
  };
  // 50,000 nested arrays in a member the client does not even read.
  const std::string deep = R"({"success":true,"extra":)" + std::string(50000, '[') + std::string(50000, ']') + "}";
  // The brackets balance, so the text is valid JSON and the nesting depth alone must cause the
  // refusal. It has to surface as a JsonReadError, not as an exhausted stack.
  EXPECT_THROW(ParseDownloadResponse(deep), JsonReadError);
  EXPECT_THROW(ParseUploadResponse(deep), JsonReadError);
  for (const Case& c : cases) {
    if (c.throws) {
      EXPECT_ANY_THROW(ParseDownloadResponse(c.body)) << c.body;
    } else {
      const auto r = ParseDownloadResponse(c.body);
      EXPECT_EQ(r.data.has_value(), c.hasData) << c.body;
    }
  }
}

TEST(UserDataProtocolTest, UploadRequestMembersInOrder) {
  UserInventoryData inv;
  inv.completedLevelIds = {"a"};
  const Json signedIn = UploadRequestJson(std::string("p1"), true, inv);
  // The first 40 characters end just inside the data object, which fixes the order of the three
  // outer members without depending on the inventory's own.
  EXPECT_EQ(signedIn.dump().substr(0, 40), R"({"userId":"p1","override":true,"data":{")");
  EXPECT_EQ(signedIn["data"]["completedLevelIds"], Json::array({"a"}));
  // An empty optional is written as a JSON null, not as an empty string.
  const Json anonymous = UploadRequestJson(std::nullopt, false, inv);
  EXPECT_TRUE(anonymous["userId"].is_null());
  EXPECT_EQ(anonymous["override"], false);

  const auto r = ParseUploadResponse(R"({"success":true,"errorCode":0,"message":"saved","data":{"hint":3}})");
  EXPECT_EQ(r.message, "saved");
  ASSERT_TRUE(r.data);
  EXPECT_EQ(r.data->hint, 3);
}

TEST(UserDataProtocolTest, AddressesComeFromTheSettings) {
  base::Log::SetStderr(false);
  DeploymentSettings settings;
  // The locator keeps a pointer, so each new base URL set in the loop is seen without registering
  // the settings again.
  base::Locator<DeploymentSettings>::Set(&settings);
  // Trailing slashes are all cut, since the paths added later begin with one. A query or fragment
  // is refused because a path put behind it would no longer be part of the path; a missing scheme
  // and ftp are refused as well.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"https://save.example", "https://save.example"},
      {"https://save.example/api//", "https://save.example/api"},
      {"", std::nullopt},
      {"save.example", std::nullopt},
      {"ftp://save.example", std::nullopt},
      {"https://save.example/?user=1", std::nullopt},
      {"https://save.example/#x", std::nullopt},
  };
  for (const auto& [base, expected] : cases) {
    settings.cloudSaveBaseUrl = base;
    EXPECT_EQ(ServiceBaseUrl(), expected) << base;
  }
  base::Locator<DeploymentSettings>::Reset();
  // Without registered settings the result is empty, the same as for a refused address.
  EXPECT_EQ(ServiceBaseUrl(), std::nullopt);

  // The id can not add query members or change the path.
  EXPECT_EQ(DownloadUrl("https://s.example", "a&userId=b/../x y"),
            "https://s.example/user_data/download?userId=a%26userId%3Db%2F..%2Fx%20y");
  // The upload address carries no id; that travels in the request body.
  EXPECT_EQ(UploadUrl("https://s.example"), "https://s.example/user_data/upload");
}

TEST(UserDataProtocolTest, TheShippedSettingsNameAUsableService) {
  // Reads the real settings file from the source tree, so an edit there that breaks the base URL
  // fails this test.
  auto settings = DeploymentSettings::Load(std::filesystem::path(TESSEL_SOURCE_DIR) / "assets/config/settings.json");
  base::Locator<DeploymentSettings>::Set(&settings);
  EXPECT_TRUE(ServiceBaseUrl().has_value());
  base::Locator<DeploymentSettings>::Reset();
}

TEST(UserDataProtocolTest, MaskedIdShowsOnlyTheEnd) {
  // Four stars stand for everything before the last four characters, so the length stays hidden
  // too. For a five-character id the last four would give nearly all of it away, so only the stars
  // remain.
  EXPECT_EQ(MaskedId("g0123456789abcdef"), "****cdef");
  EXPECT_EQ(MaskedId("short"), "****");
  EXPECT_EQ(MaskedId(""), "****");
}

}  // namespace
}  // namespace game::cloud
