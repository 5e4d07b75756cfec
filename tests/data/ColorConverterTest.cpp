/*
 * Checks that colours turn into hex text and back, and that a settings record copes with colour
 * text that cannot be read. The first two tests call the converter directly. The last one goes
 * through the JSON deserializer, so it also covers how a failed parse is logged and which value
 * remains.
 */
#include "data/ColorConverter.h"

#include <gtest/gtest.h>

#include "records/JsonDataSerializer.h"
#include "data/UserSettingData.h"

namespace game {
namespace {

TEST(ColorConverterTest, WritesRoundedUpperCaseChannels) {
  EXPECT_EQ(ColorConverter::ToHex(UserSettingData::kdefaultHighlightColor), "#FBC504FF");
  EXPECT_EQ(ColorConverter::ToHex({1, 0, 0, 128 / 255.0f}), "#FF000080");
  EXPECT_EQ(ColorConverter::ToHex({0, 0, 0, 0}), "#00000000");
  // 0.5 * 255 is 127.5, which must round up to 128 and give 80; cutting the fraction off would
  // give 7F.
  EXPECT_EQ(ColorConverter::ToHex({2.0f, -1.0f, 0.5f, 1}), "#FF0080FF");  // clamped
}

TEST(ColorConverterTest, ParsesHtmlHexForms) {
  struct Case {
    const char* text;
    engine::Color color;
  };
  const Case cases[] = {
      {"#FF000080", {1, 0, 0, 128 / 255.0f}},
      {"#ff000080", {1, 0, 0, 128 / 255.0f}},
      {"#00FF00", {0, 1, 0, 1}},
      {"#F00", {1, 0, 0, 1}},
      {"#F008", {1, 0, 0, 0x88 / 255.0f}},
  };
  for (const Case& c : cases) {
    auto parsed = ColorConverter::Parse(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_FLOAT_EQ(parsed->r, c.color.r) << c.text;
    EXPECT_FLOAT_EQ(parsed->g, c.color.g) << c.text;
    EXPECT_FLOAT_EQ(parsed->b, c.color.b) << c.text;
    EXPECT_FLOAT_EQ(parsed->a, c.color.a) << c.text;
  }
  // A readable text has # and 3, 4, 6 or 8 hex digits; these lack the #, hold a wrong digit or
  // have another count, such as 7 in #FF00000.
  for (const char* bad : {"", "#", "FF0000", "#FF", "#FF0000GG", "#FF00000", "red", "#FF000080FF"}) {
    EXPECT_FALSE(ColorConverter::Parse(bad).has_value()) << bad;
  }
}

TEST(ColorConverterTest, AnUnreadableColourKeepsTheDefault) {
  base::Log::SetStderr(false);
  base::LogCapture capture;
  auto data = JsonDataSerializer().Deserialize(
      R"({"$type":"Game.UserSettingData, Tessel","highlightColor":"yellowish","paperMode":true})");
  auto& settings = dynamic_cast<UserSettingData&>(*data);
  EXPECT_EQ(settings.highlightColor, UserSettingData::kdefaultHighlightColor);
  EXPECT_TRUE(settings.paperMode);
  EXPECT_EQ(capture.Count("[DataSystem] Unreadable colour yellowish", base::LogLevel::Warning), 1);
}

}  // namespace
}  // namespace game
