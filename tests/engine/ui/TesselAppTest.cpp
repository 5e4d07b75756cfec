// Runs the tessel executable headless with scripts, as CI and store screenshots do.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "support/TesselBinary.h"

namespace {

namespace fs = std::filesystem;

// The exit codes expected below are 0 for a finished script, 1 for an unknown scene, 2 for a
// script that cannot be read and 3 for a step that fails while running. Output and files are read
// from the base class's members after each run.
class TesselAppTest : public tessel_test::TesselBinaryTest {
 protected:
  // These checks read pixels and sizes of the full design screen.
  int Run(const std::string& script, const std::string& extra = "") {
    // The full design size is put in front unless the caller names a screen of its own, so the
    // option is not given twice.
    return PlayText(script, extra.find("--screen") == std::string::npos ? "--screen 1080x1920 " + extra : extra);
  }
};

TEST_F(TesselAppTest, MalformedLineStopsWithTwoAndItsNumber) {
  EXPECT_EQ(Run("{\"frames\": 2}\n{\"tap\": [1]}\n{\"quit\": true}\n"), 2) << output;
  EXPECT_NE(output.find("line 2"), std::string::npos) << output;
  EXPECT_EQ(Run("{\"frames\": 2}\nnot json\n"), 2) << output;
  // An unknown key name counts as a malformed script, so it gives 2 rather than 3.
  EXPECT_EQ(Run("{\"key\": \"NoSuchKeyName\"}\n"), 2) << output;
}

TEST_F(TesselAppTest, FailedExpectationOrMissingNodeExitsWithThree) {
  EXPECT_EQ(Run("{\"frames\": 20}\n{\"expect\": {\"node\": \"Title\", \"text\": \"Tessel\"}}\n"
                "{\"expect\": {\"node\": \"Title\", \"text\": \"Nope\"}}\n{\"quit\": true}\n"),
            3)
      << output;
  EXPECT_NE(output.find("line 3"), std::string::npos) << output;
  EXPECT_EQ(Run("{\"frames\": 20}\n{\"tapNode\": \"btn_missing\"}\n"), 3) << output;
  EXPECT_NE(output.find("btn_missing"), std::string::npos) << output;
  // After 20 frames the start scene is no longer found active, so expecting it fails. The next
  // script has no quit step and still ends with 0.
  EXPECT_EQ(Run("{\"frames\": 20}\n{\"expect\": {\"node\": \"StartScene\", \"active\": true}}\n"), 3) << output;
  EXPECT_EQ(Run("{\"frames\": 20}\n{\"expect\": {\"node\": \"LoadingIndicator\", \"active\": true}}\n"), 0) << output;
}

TEST_F(TesselAppTest, StartsThroughStartSceneIntoTheSplashAndShowsIt) {
  ASSERT_EQ(Run("{\"wait\": 0.5}\n{\"shot\": \"splash.png\"}\n{\"dump\": \"tree.json\"}\n{\"quit\": true}\n"), 0)
      << output;
  EXPECT_NE(output.find("StartScene > Start: "), std::string::npos) << output;
  EXPECT_NE(output.find("StartScene > Splash Loaded: "), std::string::npos) << output;

  int w = 0, h = 0, n = 0;
  // Asking for 4 channels fixes the pixel stride at four bytes, whatever the file holds; n only
  // receives the file's own count.
  unsigned char* px = stbi_load((dir / "splash.png").c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  ASSERT_EQ(w, 1080);
  ASSERT_EQ(h, 1920);
  // Rows run from the top: at(5, 5) is byte (5 * 1080 + 5) * 4 = 21620.
  auto at = [&](int x, int yFromTop) { return px + (static_cast<size_t>(yFromTop) * w + x) * 4; };
  // Background corner: the dark navy.
  EXPECT_NEAR(at(5, 5)[0], 19, 2);
  EXPECT_NEAR(at(5, 5)[2], 35, 2);
  // The logo's cream centre tile sits 330 above the middle.
  const unsigned char* logo = at(540 - 20, 960 - 330 - 20);
  EXPECT_GT(logo[0], 240);
  EXPECT_GT(logo[1], 230);
  // The title's strokes: bright pixels across the line of text.
  int bright = 0;
  // One row of 600 pixels at y = 980 is sampled by its red value; more than 100 must be bright.
  for (int x = 240; x < 840; ++x) bright += at(x, 960 + 20)[0] > 200;
  EXPECT_GT(bright, 100);
  stbi_image_free(px);

  std::ifstream in(dir / "tree.json");
  const auto tree = nlohmann::json::parse(in);
  EXPECT_EQ(tree["activeScene"], "SplashScene");
  // ASSERT, because the lines below index the first scene.
  ASSERT_FALSE(tree["scenes"].empty());
  EXPECT_EQ(tree["scenes"][0]["name"], "SplashScene");
  const auto& root = tree["scenes"][0]["roots"][0];
  // Without this flag, a tree with no Title would pass, since the loop would check nothing.
  bool title = false;
  for (const auto& child : root["children"]) {
    if (child["name"] != "Title") continue;
    title = true;
    EXPECT_EQ(child["path"], "SplashCanvas/Title");
    EXPECT_EQ(child["active"], true);
    EXPECT_FLOAT_EQ(child["rect"]["width"].get<float>(), 900);
    EXPECT_EQ(child["widgets"][0]["type"], "Text");
    EXPECT_EQ(child["widgets"][0]["text"], "Tessel");
  }
  EXPECT_TRUE(title) << root.dump();
}

TEST_F(TesselAppTest, OpensANamedSceneAtAnotherScreenSize) {
  ASSERT_EQ(Run("{\"frames\": 3}\n{\"dump\": \"tree.json\"}\n", "--scene SplashScene --screen 540x1200"), 0) << output;
  std::ifstream in(dir / "tree.json");
  const auto tree = nlohmann::json::parse(in);
  EXPECT_EQ(tree["activeScene"], "SplashScene");
  // 540 x 1200 is taller than the design: the canvas is 1080 units wide and 2400 tall.
  const auto& bg = tree["scenes"][0]["roots"][0]["children"][0];
  EXPECT_EQ(bg["name"], "Background");
  EXPECT_FLOAT_EQ(bg["rect"]["width"].get<float>(), 1080);
  EXPECT_FLOAT_EQ(bg["rect"]["height"].get<float>(), 2400);
  // The empty script leaves the scene name as the only thing that can fail.
  EXPECT_EQ(Run("", "--scene NoSuchScene"), 1) << output;
}

}  // namespace
