// How record text is read: names without regard to case, unknown members skipped, absent members
// left at the constructor's values, lists appended except the allowance tables, and what counts as a
// broken record.
#include "records/JsonDataSerializer.h"

#include <gtest/gtest.h>

#include "records/RemoteConfigData.h"
#include "records/UserInventoryData.h"
#include "data/UserSettingData.h"
#include "puzzle/UserGameData.h"

namespace game {
namespace {

// A record whose constructor fills its list, to tell appending from replacing.
class ListData final : public DataRecord<ListData> {
 public:
  static constexpr const char* kFullName = "Game.Tests.ListData";
  // Both lists start with the same values, so any difference after reading comes from the
  // kReplaceList flag in the schema.
  std::vector<std::int32_t> values = {1, 2};
  std::vector<std::int32_t> replaced = {1, 2};
  game::DataType DataType() const override { return game::DataType::DontSave; }
  static const ObjectSchema<ListData>& JsonSchema() {
    static const ObjectSchema<ListData> schema{
        JsonField("values", &ListData::values),
        JsonField("replaced", &ListData::replaced, kReplaceList),
    };
    return schema;
  }
};

// Wraps body in an object that starts with the "$type" tag: for ListData, the body "values":[3]
// becomes {"$type":"Game.Tests.ListData, Tessel","values":[3]}. The class must already be
// registered, because Deserialize throws on a tag it does not know.
template <class T>
T Read(const std::string& body) {
  JsonDataSerializer s;
  auto data = s.Deserialize(R"({"$type":")" + std::string(T::kFullName) + R"(, Tessel")" +
                            (body.empty() ? "" : "," + body) + "}");
  EXPECT_NE(data, nullptr);
  auto* typed = dynamic_cast<T*>(data.get());
  EXPECT_NE(typed, nullptr);
  // ASSERT macros need a void function, so a failed read is recorded by EXPECT and the caller goes
  // on with a default record instead of a null pointer.
  return typed ? *typed : T();
}

TEST(JsonDataSerializerTest, NamesMatchWithoutRegardToCase) {
  auto d = Read<UserInventoryData>(R"("HINT":7,"CompletedLevelIds":["a"],"updatedat":5,"VERSION":3)");
  EXPECT_EQ(d.hint, 7);
  EXPECT_EQ(d.completedLevelIds, std::vector<std::string>{"a"});
  EXPECT_EQ(d.UpdatedAt, 5);
  EXPECT_EQ(d.Version, 3);
  // Members are applied in document order, so a later spelling of the same name wins.
  EXPECT_TRUE(Read<UserSettingData>(R"("AutoFillX":false,"autoFillX":true)").autoFillX);
  // Here the exact spelling comes first and still loses, so an exact match has no priority over
  // position.
  EXPECT_FALSE(Read<UserSettingData>(R"("autoFillX":true,"AUTOFILLX":false)").autoFillX);
}

TEST(JsonDataSerializerTest, UnknownMembersAreSkippedAbsentOnesKeepDefaults) {
  // futureThing nests an object, an array and a null, so a whole subtree has to be passed over,
  // not just a single value.
  auto d = Read<UserSettingData>(R"("enableMusic":false,"futureThing":{"deep":[1,{"x":null}]},"more":1)");
  EXPECT_FALSE(d.enableMusic);
  EXPECT_TRUE(d.enableSound);
  EXPECT_TRUE(d.autoFillX);
  EXPECT_EQ(d.highlightColor, UserSettingData::kdefaultHighlightColor);
  auto empty = Read<UserInventoryData>("");
  EXPECT_EQ(empty.hint, 5);
  EXPECT_EQ(empty.Version, 0);
}

TEST(JsonDataSerializerTest, ListsAppendExceptMarkedOnes) {
  // Registers the class; without this the tag written by Read would name no record class.
  DataClasses::Of<ListData>();
  auto d = Read<ListData>(R"("values":[3],"replaced":[3])");
  EXPECT_EQ(d.values, (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(d.replaced, (std::vector<std::int32_t>{3}));
  auto none = Read<ListData>(R"("values":null,"replaced":null)");
  EXPECT_EQ(none.values, (std::vector<std::int32_t>{1, 2}));  // a null list is no reason to lose the rest
  EXPECT_EQ(none.replaced, (std::vector<std::int32_t>{1, 2}));

  // Reading into a record that already has entries appends to them too.
  UserInventoryData local;
  local.completedLevelIds = {"a"};
  // ReadInto needs no "$type", since the caller has already chosen the object. The null element
  // adds nothing: {"a"} and ["b",null] give {"a","b"}.
  JsonDataSerializer::ReadInto(Json::parse(R"({"completedLevelIds":["b",null]})"), local);
  EXPECT_EQ(local.completedLevelIds, (std::vector<std::string>{"a", "b"}));
}

TEST(JsonDataSerializerTest, AllowanceTablesAreReplacedOtherMembersKept) {
  // Each nested object names only some of its members, to show that defaults survive at every
  // level and not just at the top. "Size" and "FILL" check that case is ignored inside list
  // elements too.
  auto c = Read<RemoteConfigData>(R"("ingameHeart":{"newGame":[{"size":10,"heart":7}]},)"
                                  R"("ingameHint":{"dailyRewardHints":[],"filling":[{"Size":5,"FILL":9}]},)"
                                  R"("rate":{"minWinGame":10},"crossPromos":[{"id":"x"}])");
  ASSERT_EQ(c.ingameHeart.newGame.size(), 1u);
  EXPECT_EQ(c.ingameHeart.GetNewGame({10, 10}), 7);
  // The table now holds the single row for size 10. A size of 15 has no row in it, yet the lookup
  // still answers 5.
  EXPECT_EQ(c.ingameHeart.GetNewGame({15, 15}), 5);
  EXPECT_EQ(c.ingameHeart.reward, InGameHeartConfig::DefaultTable());
  // The default is 1, 2, 3, so an empty list counts as a value and clears the table.
  EXPECT_TRUE(c.ingameHint.dailyRewardHints.empty());
  EXPECT_EQ(c.ingameHint.filling, (std::vector<HintConfig>{{5, 9}}));
  EXPECT_EQ(c.ingameHint.watchAdReward, 5);
  EXPECT_EQ(c.rate.minWinGame, 10);
  EXPECT_TRUE(c.rate.useNewFormat);
  EXPECT_EQ(c.rate.laterTimeToShow, 1209600);
  ASSERT_EQ(c.crossPromos.size(), 1u);
  EXPECT_EQ(c.crossPromos[0].id, "x");
  // List elements also start from their constructor, so a promo that gives only its id still has
  // its button text.
  EXPECT_EQ(c.crossPromos[0].actionText, "Open Store");
}

TEST(JsonDataSerializerTest, NullStringsAreMissingStrings) {
  auto s = Read<UserSettingData>(R"("userStoreId":null,"selectedPackId":"p")");
  EXPECT_FALSE(s.userStoreId.has_value());
  EXPECT_EQ(s.selectedPackId, "p");
  auto g = Read<UserGameData>(R"("levelId":"")");
  ASSERT_TRUE(g.levelId.has_value());
  // An empty levelId is present, unlike a null one, but HasSavedGame does not count it as a saved
  // game.
  EXPECT_FALSE(g.HasSavedGame());
}

TEST(JsonDataSerializerTest, EmptyTextAndNullAreNoRecord) {
  JsonDataSerializer s;
  // These inputs give a null pointer or an empty list without an exception, so callers must test
  // the result before using it. Damaged text, in the next test, throws instead.
  for (const char* text : {"", "  \n", "null"}) {
    EXPECT_EQ(s.Deserialize(text), nullptr) << text;
    EXPECT_TRUE(s.DeserializeList(text).empty()) << text;
  }
}

TEST(JsonDataSerializerTest, BrokenRecordsThrow) {
  // The prefixes leave the object open. Each case built on them adds one bad member and, except
  // for the truncated one, the closing brace.
  const std::string inv = R"({"$type":"Game.UserInventoryData, Tessel",)";
  const std::string set = R"({"$type":"Game.UserSettingData, Tessel",)";
  const std::string game = R"({"$type":"Game.UserGameData, Tessel",)";
  // One defect per text, so a case that stops throwing points at one rule. 4294967296 is 2 to the
  // power 32: a plain cast to 32 bits would turn it into 0, so the range must be checked before
  // narrowing. The last text begins with bytes that cannot occur in UTF-8.
  const std::string cases[] = {
      inv + R"("hint":7)",                        // truncated
      inv + R"("hint":"7"})",                     // string for an int
      inv + R"("hint":1.5})",                     // fraction for an int
      inv + R"("hint":4294967296})",              // beyond 32 bits
      inv + R"("hint":null})",                    // null for an int
      inv + R"("completedLevelIds":"cat"})",      // a string for a list
      inv + R"("milestones":[1,"2"]})",           // a bad element
      set + R"("enableSound":1})",                // int for a bool
      set + R"("highlightColor":null})",          // null colour
      set + R"("levelScrollPositions":[0.5]})",   // array for a map
      game + R"("cellStates":[[0,1],[2,"x"]]})",  // bad cell
      R"({"hint":5})",                            // no "$type"
      R"({"$type":"Game.NoSuchData, Tessel"})",   // names no class
      R"({"$type":"Game.UserInventoryData, OtherModule"})",
      R"({"$type":7})",
      "[1,2,3]",
      "\"text\"",
      "\xFF\xFE{}",
  };
  JsonDataSerializer s;
  for (const std::string& text : cases) {
    EXPECT_ANY_THROW(s.Deserialize(text)) << text;
  }
  // The loop above already requires this text and the next one to throw, so these blocks only
  // check the wording.
  try {
    s.Deserialize(R"({"$type":"Game.NoSuchData, Tessel"})");
  } catch (const std::exception& e) {
    // The tag is quoted with the part after the comma, because a wrong module name is refused just
    // like a wrong class name.
    EXPECT_STREQ(e.what(), "\"$type\" names no record class: 'Game.NoSuchData, Tessel'");
  }
  try {
    s.Deserialize(inv + R"("hint":"7"})");
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("'hint'"), std::string::npos) << e.what();
  }
}

TEST(JsonDataSerializerTest, ListsOfRecordsCarryTheirTypes) {
  JsonDataSerializer s;
  UserInventoryData inventory;
  inventory.hint = 1;
  UserSettingData settings;
  settings.paperMode = true;
  // The list mixes classes, so each element needs its own tag for the reader to know what to
  // build.
  std::string text = s.SerializeList({&inventory, &settings});
  // The first 45 characters end at the "h" of "hint", which fixes "$type" as the first member and
  // hint as the second.
  EXPECT_EQ(text.substr(0, 45), R"([{"$type":"Game.UserInventoryData, Tessel","h)");
  auto list = s.DeserializeList(text);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(dynamic_cast<UserInventoryData&>(*list[0]).hint, 1);
  EXPECT_TRUE(dynamic_cast<UserSettingData&>(*list[1]).paperMode);
  // One unknown class fails the whole list; the element is not silently dropped.
  EXPECT_ANY_THROW(s.DeserializeList(R"([{"$type":"Game.Nope, Tessel"}])"));
}

TEST(JsonDataSerializerTest, ExplicitClassRefusesAnotherClassesTag) {
  JsonDataSerializer s;
  const DataClass& inventory = DataClasses::Of<UserInventoryData>();
  // With the class given, the tag may be missing. The same kind of text without a class is among
  // the broken records above.
  auto d = s.Deserialize(R"({"hint":2})", inventory);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(dynamic_cast<UserInventoryData&>(*d).hint, 2);
  EXPECT_NE(s.Deserialize(R"({"$type":"Game.UserInventoryData, Tessel","hint":2})", inventory), nullptr);
  try {
    // Unknown members are skipped, so without the tag check this text would read as an inventory
    // holding nothing but defaults, and the mix-up would go unnoticed.
    s.Deserialize(R"({"$type":"Game.UserRateData, Tessel","winGame":2})", inventory);
    ADD_FAILURE() << "a rate record read as the inventory";
  } catch (const JsonReadError& e) {
    EXPECT_STREQ(e.what(), "\"$type\" names Game.UserRateData, not Game.UserInventoryData");
  }
  EXPECT_THROW(s.Deserialize(R"({"$type":"Game.Nope, Tessel"})", inventory), JsonReadError);
}

TEST(JsonDataSerializerTest, DeepNestingIsRefusedAndMessagesStayShort) {
  JsonDataSerializer s;
  const std::string head = R"({"$type":"Game.UserInventoryData, Tessel","completedLevelIds":)";
  // 50,000 nested arrays: printing or reading them recursively would overflow the stack.
  const std::string deep = head + std::string(50000, '[') + std::string(50000, ']') + "}";
  // The same depth is tried through each way in: class from the tag, class given, list of records
  // and bare value. A bound on one of them would not protect the others.
  EXPECT_THROW(s.Deserialize(deep), JsonReadError);
  EXPECT_THROW(s.Deserialize(deep, DataClasses::Of<UserInventoryData>()), JsonReadError);
  EXPECT_THROW(s.DeserializeList("[" + deep + "]"), JsonReadError);
  EXPECT_THROW(ParseJsonValue<std::vector<std::string>>(std::string(50000, '[') + std::string(50000, ']')),
               JsonReadError);
  // Within the bound the wrong type is still named, without printing the value.
  const std::string wide = head + "[[\"" + std::string(100000, '7') + "\"]]}";
  try {
    s.Deserialize(wide);
    ADD_FAILURE() << "an array read as a string";
  } catch (const JsonReadError& e) {
    EXPECT_STREQ(e.what(), "member 'completedLevelIds': expected a string, found array [...] (1 items)");
  }
  try {
    // The outermost bracket is the list and the second is its bad element, so the message is the
    // same as above however deep the rest goes.
    s.Deserialize(head + std::string(60, '[') + std::string(60, ']') + "}");  // deep but within the bound
    ADD_FAILURE() << "nested arrays read as strings";
  } catch (const JsonReadError& e) {
    EXPECT_STREQ(e.what(), "member 'completedLevelIds': expected a string, found array [...] (1 items)");
  }
  try {
    // The failure must still arrive as JsonReadError, the type callers catch, and the size limit
    // keeps the digits from being copied into the message.
    s.Deserialize(head + "[" + std::string(100000, '7') + "]}");  // too large a number for the library
    ADD_FAILURE() << "a number of 100,000 digits read";
  } catch (const JsonReadError& e) {
    EXPECT_LT(std::string(e.what()).size(), 200u);
  }
  try {
    s.Deserialize(head + "{\"a\":1}}");
  } catch (const JsonReadError& e) {
    EXPECT_STREQ(e.what(), "member 'completedLevelIds': expected an array, found object {...} (1 members)");
  }
  try {
    // 5,000 letters cannot fit into a message of fewer than 120 characters, so a long string must
    // be shortened or left out.
    s.Deserialize(R"({"$type":"Game.UserSettingData, Tessel","enableSound":")" + std::string(5000, 'y') + "\"}");
  } catch (const JsonReadError& e) {
    EXPECT_LT(std::string(e.what()).size(), 120u) << e.what();
  }
}

TEST(JsonDataSerializerTest, IndentedSettingsStillRead) {
  // The setting is the indent width, hence the two spaces expected before "hint". A serializer
  // with default settings reads the text back, so indentation matters only for writing.
  JsonDataSerializer pretty(JsonSerializerSettings{2});
  UserInventoryData d;
  d.hint = 3;
  std::string text = pretty.Serialize(d);
  EXPECT_NE(text.find("\n  \"hint\": 3"), std::string::npos) << text;
  EXPECT_EQ(dynamic_cast<UserInventoryData&>(*JsonDataSerializer().Deserialize(text)).hint, 3);
}

}  // namespace
}  // namespace game
