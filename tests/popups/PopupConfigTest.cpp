/*
 * Checks how popup settings are read from JSON: the shipped file must load without a warning, and
 * a missing or damaged one must still give a usable config. Fallbacks are compared with a
 * default-constructed PopupConfig instead of fixed numbers, so changing a default does not break
 * these tests.
 */
#include "popups/PopupConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BuildInfo.h"
#include "base/Log.h"

namespace game {
namespace {

// The temporary stream closes at the end of its statement, so the text is on disk before the path
// is returned. The name keeps the cases in separate files.
std::filesystem::path WriteTemp(const std::string& name, const std::string& text) {
  auto path = std::filesystem::temp_directory_path() / ("tessel_popup_config_" + name + ".json");
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(PopupConfig, ShippedSettingsLoadWithoutWarnings) {
  base::Log::SetStderr(false);
  base::LogCapture log;
  PopupConfig config = PopupConfig::Load(std::filesystem::path(tessel::build::kAssetsDir) / "config/popups.json");
  EXPECT_EQ(log.Count("[Popup]", base::LogLevel::Warning), 0);
  EXPECT_EQ(config.easeIn, engine::Ease::OutBack);
  EXPECT_EQ(config.easeOut, engine::Ease::OutSine);
  EXPECT_GT(config.faderShownColor.a, 0.5f);
  EXPECT_FLOAT_EQ(config.faderHiddenColor.a, 0.0f);
}

TEST(PopupConfig, BadFilesAndValuesFallBackToDefaultsWithAWarning) {
  base::Log::SetStderr(false);
  const PopupConfig defaults;
  struct Case {
    const char* name;
    const char* text;
  };
  // The first two fail as a whole document; the others are valid JSON with single values that
  // cannot be used.
  const Case cases[] = {
      {"truncated", R"({"transition": {"durationIn": 0.)"},
      {"not_object", R"([1, 2, 3])"},
      {"bad_numbers", R"({"transition": {"durationIn": "slow", "scaleFrom": -3}})"},
      {"bad_ease", R"({"transition": {"easeIn": "Wobble"}})"},
      {"bad_colour", R"({"fader": {"shownColor": "#12"}})"},
  };
  for (const auto& c : cases) {
    // A new capture per case, so a warning from one cannot satisfy the next.
    base::LogCapture log;
    PopupConfig config = PopupConfig::Load(WriteTemp(c.name, c.text));
    EXPECT_GE(log.Count("[Popup]", base::LogLevel::Warning), 1) << c.name;
    EXPECT_FLOAT_EQ(config.transitionDurationIn, defaults.transitionDurationIn) << c.name;
    EXPECT_FLOAT_EQ(config.scaleFrom, defaults.scaleFrom) << c.name;
    EXPECT_EQ(config.easeIn, defaults.easeIn) << c.name;
    EXPECT_EQ(config.faderShownColor, defaults.faderShownColor) << c.name;
  }
  base::LogCapture log;
  PopupConfig missing = PopupConfig::Load("/nonexistent/popups.json");
  EXPECT_TRUE(log.Contains("no popup settings"));
  EXPECT_FLOAT_EQ(missing.fadeScreenSeconds, defaults.fadeScreenSeconds);
}

}  // namespace
}  // namespace game
