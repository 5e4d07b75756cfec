#include <gtest/gtest.h>

#include "engine/Script.h"

namespace engine {
namespace {

TEST(ScriptParse, ReadsEveryStepKind) {
  const char* script =
      "{\"frames\": 3}\n"
      "{\"wait\": 0.5}\r\n"
      "\n"
      "{\"touch\": [{\"id\": 0, \"phase\": \"began\", \"x\": 10, \"y\": 20}, {\"id\": 1, \"phase\": \"canceled\", \"x\": 1, \"y\": 2}]}\n"
      "{\"tap\": [5, 6]}\n"
      "{\"drag\": {\"from\": [1, 2], \"to\": [3, 4], \"seconds\": 0.2}}\n"
      "{\"pinch\": {\"from\": [[0, 0], [10, 10]], \"to\": [[-5, -5], [15, 15]], \"seconds\": 1}}\n"
      "{\"tapNode\": \"Root/btn_yes\"}\n"
      "{\"key\": \"z\", \"down\": false}\n"
      "{\"mouse\": {\"x\": 7, \"y\": 8, \"left\": true}}\n"
      "{\"shot\": \"a.png\"}\n"
      "{\"dump\": \"a.json\"}\n"
      "{\"expect\": {\"node\": \"Title\", \"text\": \"Tessel\"}}\n"
      "{\"expect\": {\"node\": \"Title\", \"active\": false}}\n"
      "{\"quit\": true}";
  std::vector<ScriptStep> steps;
  ScriptError error;
  ASSERT_TRUE(ParseScript(script, steps, error)) << error.line << ": " << error.message;
  ASSERT_EQ(steps.size(), 14u);
  using K = ScriptStep::Kind;
  const K kinds[] = {K::Frames, K::Wait, K::Touch, K::Tap, K::Drag, K::Pinch, K::TapNode,
                     K::Key, K::Mouse, K::Shot, K::Dump, K::Expect, K::Expect, K::Quit};
  for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i].kind, kinds[i]) << i;
  EXPECT_EQ(steps[0].frames, 3);
  EXPECT_EQ(steps[2].line, 4);  // blank line 3 skipped, numbering kept
  ASSERT_EQ(steps[2].touches.size(), 2u);
  EXPECT_EQ(steps[2].touches[1].phase, ScriptTouchPhase::Canceled);
  EXPECT_EQ(steps[5].to2, Vec2(15, 15));
  EXPECT_FALSE(steps[7].flag);
  EXPECT_TRUE(steps[8].flag);
  EXPECT_TRUE(steps[11].expectText);
  EXPECT_EQ(steps[11].text, "Tessel");
  EXPECT_FALSE(steps[12].expectText);
  EXPECT_FALSE(steps[12].flag);
}

TEST(ScriptParse, MalformedLinesReportTheirNumber) {
  const char* bad[] = {
      "{\"frames\": 2",                                  // broken JSON
      "[1, 2]",                                          // not an object
      "{\"frames\": -1}",
      "{\"frames\": 1.5}",
      "{\"wait\": \"soon\"}",
      "{\"fly\": true}",
      "{\"frames\": 1, \"wait\": 2}",
      "{\"touch\": [{\"id\": 0, \"phase\": \"hover\", \"x\": 1, \"y\": 1}]}",
      "{\"touch\": [{\"id\": 0, \"phase\": \"began\", \"x\": 1}]}",
      "{\"tap\": [1]}",
      "{\"drag\": {\"from\": [1, 2]}}",
      "{\"pinch\": {\"from\": [1, 2], \"to\": [3, 4]}}",
      "{\"tapNode\": \"\"}",
      "{\"expect\": {\"node\": \"A\"}}",
      "{\"expect\": {\"node\": \"A\", \"text\": \"x\", \"active\": true}}",
      "{\"quit\": false}",
      "{\"shot\": 5}",
      "{}",
  };
  for (const char* line : bad) {
    std::vector<ScriptStep> steps;
    ScriptError error;
    const std::string script = std::string("{\"frames\": 1}\n\n") + line + "\n{\"quit\": true}\n";
    EXPECT_FALSE(ParseScript(script, steps, error)) << line;
    EXPECT_EQ(error.line, 3) << line;
    EXPECT_FALSE(error.message.empty()) << line;
  }
}

}  // namespace
}  // namespace engine
