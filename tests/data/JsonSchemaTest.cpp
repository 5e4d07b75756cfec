// Remote values are read with the record rules into fresh objects.
#include "records/JsonSchema.h"

#include <gtest/gtest.h>

#include "records/CrossPromoConfig.h"
#include "records/RateConfig.h"
#include "records/InGameHeartConfig.h"

namespace game {
namespace {

TEST(JsonSchemaTest, ParsedValuesStartFromDefaults) {
  // A different case and an unknown member are accepted here just as in a record, though no
  // "$type" is involved.
  auto rate = ParseJsonValue<RateConfig>(R"({"MinWinGame":10,"extra":true})");
  ASSERT_TRUE(rate.has_value());
  EXPECT_EQ(rate->minWinGame, 10);
  EXPECT_TRUE(rate->useNewFormat);
  EXPECT_EQ(rate->laterTimeToShow, 1209600);
  // An empty object is a value with nothing overridden, so it yields the constructor's 20 and not
  // nullopt.
  EXPECT_EQ(ParseJsonValue<RateConfig>("{}")->minWinGame, 20);

  auto hearts = ParseJsonValue<InGameHeartConfig>(R"({"newGame":[{"size":10,"heart":7}]})");
  // The single row replaces the default table, while reward, which the text does not mention,
  // keeps its own.
  EXPECT_EQ(hearts->newGame, (std::vector<HeartConfig>{{10, 7}}));
  EXPECT_EQ(hearts->reward, InGameHeartConfig::DefaultTable());

  auto promos = ParseJsonValue<std::vector<CrossPromoConfig>>(R"([{"id":"a","enabled":true},{"id":"b"}])");
  ASSERT_EQ(promos->size(), 2u);
  EXPECT_TRUE((*promos)[0].enabled);
  EXPECT_EQ((*promos)[1].cancelText, "Later");
  EXPECT_TRUE(ParseJsonValue<std::vector<CrossPromoConfig>>("[]")->empty());
}

TEST(JsonSchemaTest, NullIsNothingAndBadShapesThrow) {
  // Only the literal null gives nullopt. Empty text throws here, whereas
  // JsonDataSerializer::Deserialize returns null for it.
  EXPECT_FALSE(ParseJsonValue<RateConfig>("null").has_value());
  EXPECT_ANY_THROW(ParseJsonValue<RateConfig>(""));
  EXPECT_ANY_THROW(ParseJsonValue<RateConfig>("{\"minWinGame\":"));
  EXPECT_ANY_THROW(ParseJsonValue<RateConfig>("[1]"));
  EXPECT_ANY_THROW(ParseJsonValue<RateConfig>(R"({"minWinGame":"ten"})"));
  EXPECT_ANY_THROW(ParseJsonValue<std::vector<CrossPromoConfig>>(R"({"id":"a"})"));
}

TEST(JsonSchemaTest, FloatsAreWrittenShortest) {
  Json out;
  // Widened to double, 0.3f would print as 0.30000001192092896. The writer has to pick the
  // shortest digits that still read back as the same float, hence the exact comparison below.
  for (float f : {0.3f, 1.0f, 0.1f, 123456.7f, -2.5e-8f}) {
    JsonValue<float>::Write(f, out, kJsonNone);
    float back = 0;
    JsonValue<float>::Read(Json::parse(out.dump()), back, kJsonNone);
    EXPECT_EQ(back, f) << out.dump();
  }
  JsonValue<float>::Write(0.3f, out, kJsonNone);
  EXPECT_EQ(out.dump(), "0.3");
  // JSON has no notation for NaN, so it is written as 0.0 to keep the output a number.
  JsonValue<float>::Write(std::numeric_limits<float>::quiet_NaN(), out, kJsonNone);
  EXPECT_EQ(out.dump(), "0.0");
}

}  // namespace
}  // namespace game
