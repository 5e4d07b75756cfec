/*
 * Tests scripts of one JSON object per line, first as text turned into steps, then as steps played
 * against a live app. The parsing tests need no app: they check the kind and fields of good steps
 * and the line number reported for bad ones. The runner tests build nodes on the fixture's canvas,
 * play a script through a shared helper, and then look at the exit code, the failure message and
 * what the nodes recorded. Small components and a fake console stand in for the game side.
 */
#include <gtest/gtest.h>

#include "engine/Script.h"

#include "base/Locator.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "UiFixture.h"
#include "engine/CanvasGroup.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Toggle.h"
#include "platform/Input.h"

namespace engine {
namespace {

TEST(ScriptParse, ReadsEveryStepKind) {
  // The second line ends in a carriage return and line feed, the third is blank and the last has
  // no line end, so the parser must cope with these as well as with the fifteen steps.
  const char* script =
      "{\"frames\": 3}\n"
      "{\"wait\": 0.5}\r\n"
      "\n"
      "{\"touch\": [{\"id\": 0, \"phase\": \"began\", \"x\": 10, \"y\": 20}, {\"id\": 1, \"phase\": \"canceled\", "
      "\"x\": 1, \"y\": 2}]}\n"
      "{\"tap\": [5, 6]}\n"
      "{\"drag\": {\"from\": [1, 2], \"to\": [3, 4], \"seconds\": 0.2}}\n"
      "{\"pinch\": {\"from\": [[0, 0], [10, 10]], \"to\": [[-5, -5], [15, 15]], \"seconds\": 1}}\n"
      "{\"tapNode\": \"Root/btn_yes\"}\n"
      "{\"key\": \"z\", \"down\": false}\n"
      "{\"text\": \"ab\"}\n"
      "{\"mouse\": {\"x\": 7, \"y\": 8, \"left\": true}}\n"
      "{\"shot\": \"a.png\"}\n"
      "{\"dump\": \"a.json\"}\n"
      "{\"expect\": {\"node\": \"Title\", \"text\": \"Tessel\"}}\n"
      "{\"expect\": {\"node\": \"Title\", \"active\": false}}\n"
      "{\"quit\": true}";
  std::vector<ScriptStep> steps;
  ScriptError error;
  ASSERT_TRUE(ParseScript(script, steps, error)) << error.line << ": " << error.message;
  ASSERT_EQ(steps.size(), 15u);
  using K = ScriptStep::Kind;
  const K kinds[] = {K::Frames, K::Wait,  K::Touch, K::Tap,  K::Drag,   K::Pinch,  K::TapNode, K::Key,
                     K::Text,   K::Mouse, K::Shot,  K::Dump, K::Expect, K::Expect, K::Quit};
  for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i].kind, kinds[i]) << i;
  EXPECT_EQ(steps[0].frames, 3);
  EXPECT_EQ(steps[2].line, 4);  // blank line 3 skipped, numbering kept
  ASSERT_EQ(steps[2].touches.size(), 2u);
  EXPECT_EQ(steps[2].touches[1].phase, ScriptTouchPhase::Canceled);
  EXPECT_EQ(steps[5].to2, Vec2(15, 15));
  // One flag serves several kinds: "down" for a key, "left" for the mouse, "active" for an
  // expectation without text.
  EXPECT_FALSE(steps[7].flag);
  EXPECT_EQ(steps[8].text, "ab");
  EXPECT_TRUE(steps[9].flag);
  EXPECT_TRUE(steps[12].expectText);
  EXPECT_EQ(steps[12].text, "Tessel");
  // expectText tells the two forms of expectation apart: false here means that the flag is
  // compared, not the text.
  EXPECT_FALSE(steps[13].expectText);
  EXPECT_FALSE(steps[13].flag);
}

TEST(ScriptParse, MalformedLinesReportTheirNumber) {
  const char* bad[] = {
      "{\"frames\": 2",  // broken JSON
      "[1, 2]",          // not an object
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
      "{\"console\": \"\"}",
      "{\"console\": [\"help\"]}",
      "{\"text\": \"\"}",
      "{\"text\": 42}",
      "{}",
  };
  for (const char* line : bad) {
    std::vector<ScriptStep> steps;
    ScriptError error;
    // The bad line comes third, after a good line and a blank one, so the error must say 3. This
    // fails if blank lines are not counted or if the good line after it is blamed.
    const std::string script = std::string("{\"frames\": 1}\n\n") + line + "\n{\"quit\": true}\n";
    EXPECT_FALSE(ParseScript(script, steps, error)) << line;
    EXPECT_EQ(error.line, 3) << line;
    EXPECT_FALSE(error.message.empty()) << line;
  }
}

// Records what the input layer reports each frame.
class InputProbe : public Component {
 public:
  std::map<int, std::string> phases;  // finger id → phases seen, as letters
  int maxTouches = 0;
  bool zDown = false, mouseDown = false;
  void Update() override {
    const auto touches = platform::Input::Touches();
    maxTouches = std::max(maxTouches, static_cast<int>(touches.size()));
    // The phase's numeric value picks the letter, so the order of the letters must follow the
    // order of the enum. One letter is added per touch and frame, which makes the string a frame
    // by frame history of that finger.
    for (const auto& t : touches) phases[t.fingerId] += "BMSEC"[static_cast<int>(t.phase)];
    // Both flags stay set once seen, because the test looks at them only after the script has
    // finished.
    zDown = zDown || platform::Input::GetKeyDown('z');
    mouseDown = mouseDown || platform::Input::GetMouseButtonDown(0);
  }
};

// Sets the text once another thread says the answer came.
class TextWhenAnswered : public Component {
 public:
  TextWhenAnswered(std::atomic<bool>* answered, ui::Text* text) : _answered(answered), _text(text) {}
  void Update() override {
    // The comparison keeps the text from being set again on each later frame.
    if (*_answered && _text->GetText() != "AB12-CD34") _text->SetText("AB12-CD34");
  }

 private:
  std::atomic<bool>* _answered;
  ui::Text* _text;
};

class ScriptRunnerTest : public ui::testing::UiTest {
 protected:
  // Parses and plays a script, returning the runner's code. It uses EXPECT because GoogleTest's
  // ASSERT macros can only be used in functions returning void, so after a parse failure the run
  // still goes ahead with whatever steps were read.
  int RunScript(const std::string& text) {
    std::vector<ScriptStep> steps;
    ScriptError error;
    EXPECT_TRUE(ParseScript(text, steps, error)) << error.message;
    ScriptRunner runner(app, std::move(steps));
    const int code = runner.Run(10000);
    // Kept in the fixture because the runner is gone once this returns; each run overwrites the
    // last message.
    message = runner.Message();
    return code;
  }
  std::string message;
};

TEST_F(ScriptRunnerTest, GeneratedTouchSequencesKeysAndMouse) {
  auto* probe = Node::Create("Probe", canvas)->AddComponent<InputProbe>();
  // Both gestures last 0.05 seconds and are expected to give three moves each, between a began and
  // an ended frame.
  ASSERT_EQ(RunScript("{\"drag\": {\"from\": [100, 100], \"to\": [300, 100], \"seconds\": 0.05}}\n"
                      "{\"pinch\": {\"from\": [[0, 0], [50, 50]], \"to\": [[10, 10], [40, 40]], \"seconds\": 0.05}}\n"
                      "{\"key\": \"z\", \"down\": true}\n"
                      "{\"mouse\": {\"x\": 5, \"y\": 5, \"left\": true}}\n"
                      "{\"frames\": 1}\n"),
            kScriptOk)
      << message;
  // Finger 0: the drag (began, three moves, ended), the pinch's first finger the same way, then the
  // held left mouse button, which desktops report as touch 0.
  EXPECT_EQ(probe->phases[0], "BMMMEBMMMEBS");
  EXPECT_EQ(probe->phases[1], "BMMME");
  // Only the pinch has two fingers down together; the drag before it and the mouse after it use
  // one.
  EXPECT_EQ(probe->maxTouches, 2);
  EXPECT_TRUE(probe->zDown);
  EXPECT_TRUE(probe->mouseDown);
}

TEST_F(ScriptRunnerTest, TapNodeByPathExpectationsAndTheDump) {
  Node* panel = Place("Panel", 540, 960, 600, 600);
  Node* yes = Place("btn_yes", panel, 300, 300, 200, 100);
  yes->AddComponent<SolidRect>();
  int clicks = 0;
  yes->AddComponent<ui::Button>()->onClick.AddListener([&] { ++clicks; });
  Node* other = Place("btn_yes", 100, 100, 50, 50);  // same name elsewhere, inactive
  other->SetActive(false);
  Node* sound = Node::Create("tgl_sound", panel);
  sound->AddComponent<ui::Toggle>()->SetIsOnWithoutNotify(true);
  Node* volume = Node::Create("sld_volume", panel);
  volume->AddComponent<ui::Slider>()->SetValueWithoutNotify(0.25f);
  panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
  const std::string dump = (std::filesystem::temp_directory_path() / "tessel_runner_dump.json").string();

  // The nodes are found by the tail of their path: "Panel/btn_yes" stands for
  // "Canvas/Panel/btn_yes". The bare name fits two nodes, and the inactive one is passed over, so
  // both taps reach the same button and the count is 2. The longer "Canvas/btn_yes" singles out
  // the inactive one.
  EXPECT_EQ(RunScript("{\"tapNode\": \"Panel/btn_yes\"}\n{\"tapNode\": \"btn_yes\"}\n"
                      "{\"expect\": {\"node\": \"Canvas/btn_yes\", \"active\": false}}\n"
                      "{\"dump\": \"" +
                      dump + "\"}\n"),
            kScriptOk)
      << message;
  EXPECT_EQ(clicks, 2);
  std::ifstream in(dump);
  const auto tree = nlohmann::json::parse(in);
  std::map<std::string, nlohmann::json> widgets;
  // A std::function rather than auto, since the lambda has to call itself by name. It gathers
  // widgets by full path, which keeps the two nodes called btn_yes apart.
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& n) {
    if (n.contains("widgets")) widgets[n["path"]] = n["widgets"];
    if (n.contains("children"))
      for (const auto& c : n["children"]) walk(c);
  };
  for (const auto& scene : tree["scenes"])
    for (const auto& root : scene["roots"]) walk(root);
  EXPECT_EQ(widgets["Canvas/Panel/tgl_sound"][0]["isOn"], true);
  EXPECT_FLOAT_EQ(widgets["Canvas/Panel/sld_volume"][0]["value"].get<float>(), 0.25f);
  EXPECT_FLOAT_EQ(widgets["Canvas/Panel"][0]["alpha"].get<float>(), 0.5f);
  // Index 1, because the SolidRect was added to this node before the Button.
  EXPECT_EQ(widgets["Canvas/Panel/btn_yes"][1]["type"], "Button");
  std::filesystem::remove(dump);

  // The node is active, so expecting otherwise must fail, and the message must name the script
  // line.
  EXPECT_EQ(RunScript("{\"expect\": {\"node\": \"Panel/btn_yes\", \"active\": false}}\n"), kScriptFailed);
  EXPECT_NE(message.find("line 1"), std::string::npos) << message;
  other->SetActive(true);
  yes->SetActive(false);
  // The active one of two namesakes is the one tapped.
  EXPECT_EQ(RunScript("{\"tapNode\": \"btn_yes\"}\n{\"tapNode\": \"Panel/btn_yes\"}\n"), kScriptFailed);
  EXPECT_EQ(clicks, 2);
  EXPECT_NE(message.find("line 2"), std::string::npos) << message;
}

// An expectation with "within" keeps looking while what it waits for arrives from elsewhere (here
// another thread, as a server's answer does); without it, it fails at once.
TEST_F(ScriptRunnerTest, AnExpectationWithinSecondsWaitsForATextToChange) {
  Node* label = Place("txt_code", 540, 960, 600, 100);
  auto* text = label->AddComponent<ui::Text>("Asking", 40);
  // Nothing has changed the text yet and no "within" is given, so this fails on the first look.
  EXPECT_EQ(RunScript("{\"expect\": {\"node\": \"txt_code\", \"textNot\": \"Asking\"}}\n"), kScriptFailed);
  std::atomic<bool> answered{false};
  // The thread touches only the atomic flag, never the label, so the UI is changed from the main
  // thread alone.
  std::thread server([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    answered = true;
  });
  // The answer is applied on the main thread, between frames, as the game does.
  auto* probe = label->AddComponent<TextWhenAnswered>(&answered, text);
  (void)probe;
  // The second expectation needs no "within": the first step ends only once the text has changed,
  // and the component sets it in one go to the final value.
  EXPECT_EQ(RunScript("{\"expect\": {\"node\": \"txt_code\", \"textNot\": \"Asking\", \"within\": 10}}\n"
                      "{\"expect\": {\"node\": \"txt_code\", \"text\": \"AB12-CD34\"}}\n"),
            kScriptOk)
      << message;
  // Must run before the flag and the thread object go out of scope, as destroying a joinable
  // std::thread ends the program. The checks between the start and here are EXPECTs, which do not
  // return early.
  server.join();
}

// A tapped field takes what a text step types, filtered; Backspace and Return act on it, and one
// field has the focus at a time: focusing another or hiding it lets go (the on-screen keyboard too).
TEST_F(ScriptRunnerTest, TextStepsTypeIntoTheFocusedField) {
  Node* box = Place("input_code", 540, 960, 600, 120);
  box->AddComponent<SolidRect>();
  auto* label = Node::Create("txt_code", box)->AddComponent<ui::Text>();
  auto* field = box->AddComponent<ui::TextField>(label);
  field->placeholder = "code";
  field->maxLength = 6;
  field->accept = [](char32_t c) { return c != ' '; };
  std::vector<std::string> submitted;
  field->onSubmit.AddListener([&](const std::string& v) { submitted.push_back(v); });
  Node* otherBox = Place("input_other", 540, 300, 600, 120);
  otherBox->AddComponent<SolidRect>();
  auto* other = otherBox->AddComponent<ui::TextField>(Node::Create("txt_other", otherBox)->AddComponent<ui::Text>());
  const std::string dump = (std::filesystem::temp_directory_path() / "tessel_runner_field.json").string();

  // With an empty value and no focus, the label shows the placeholder.
  ASSERT_EQ(RunScript("{\"frames\": 1}\n{\"text\": \"ignored\"}\n{\"frames\": 1}\n"), kScriptOk) << message;
  EXPECT_EQ(field->Value(), "") << "nothing is typed into a field without the focus";
  EXPECT_EQ(label->GetText(), "code");
  ASSERT_EQ(
      RunScript("{\"tapNode\": \"input_code\"}\n{\"text\": \"a b\\u00e9<\"}\n{\"frames\": 1}\n"
                "{\"key\": \"Backspace\", \"down\": true}\n{\"key\": \"Backspace\", \"down\": false}\n"
                "{\"text\": \"xyz12\"}\n{\"key\": \"Return\", \"down\": true}\n{\"key\": \"Return\", \"down\": false}\n"
                "{\"dump\": \"" +
                dump + "\"}\n"),
      kScriptOk)
      << message;
  EXPECT_TRUE(field->IsFocused());
  EXPECT_TRUE(platform::Input::TextInputWanted());
  EXPECT_EQ(field->Value(), "ab\u00e9xyz") << "the space refused, a whole character erased, six at most";
  // The underscore belongs to the label of a focused field only. It is not part of the value and
  // is gone again once the other field is tapped.
  EXPECT_EQ(label->GetText(), "ab\u00e9xyz_");
  // Return hands over the value exactly once, and the field keeps its focus afterwards.
  EXPECT_EQ(submitted, std::vector<std::string>{"ab\u00e9xyz"});
  std::ifstream in(dump);
  const std::string tree((std::istreambuf_iterator<char>(in)), {});
  // Searches the raw file text, so it relies on the dump writing one space after each colon.
  EXPECT_NE(tree.find("\"type\": \"TextField\""), std::string::npos);
  std::filesystem::remove(dump);

  ASSERT_EQ(RunScript("{\"tapNode\": \"input_other\"}\n{\"text\": \"q\"}\n{\"frames\": 1}\n"), kScriptOk) << message;
  EXPECT_FALSE(field->IsFocused());
  EXPECT_EQ(label->GetText(), "ab\u00e9xyz");
  EXPECT_EQ(other->Value(), "q");
  otherBox->SetActive(false);
  EXPECT_EQ(ui::TextField::Focused(), nullptr);
  EXPECT_FALSE(platform::Input::TextInputWanted());
}

// Takes the lines it is given; refuses the ones starting with "bad".
class FakeConsole : public IScriptConsole {
 public:
  std::vector<std::string> lines;
  bool RunScriptLine(const std::string& line, std::string& error) override {
    // Recorded before it is judged, so a refused line shows up in the list too.
    lines.push_back(line);
    if (line.starts_with("bad")) {
      error = "unknown command \"bad\"";
      return false;
    }
    return true;
  }
};

TEST_F(ScriptRunnerTest, ConsoleStepsRunOnTheRegisteredConsoleAndFailWithoutOne) {
  const std::string script = "{\"console\": \"complete animals\"}\n{\"frames\": 1}\n{\"console\": \"bad line\"}\n";
  // No console is registered yet, so the run stops at its first step.
  EXPECT_EQ(RunScript(script), kScriptFailed);
  EXPECT_NE(message.find("no console"), std::string::npos) << message;
  EXPECT_NE(message.find("line 1"), std::string::npos) << message;

  FakeConsole console;
  base::Locator<IScriptConsole>::Set(&console);
  EXPECT_EQ(RunScript(script), kScriptFailed);
  // The locator was given the address of a local, so it is cleared before that object dies and
  // before another test could find it.
  base::Locator<IScriptConsole>::Reset();
  // Exactly two entries: the earlier run without a console delivered nothing.
  EXPECT_EQ(console.lines, (std::vector<std::string>{"complete animals", "bad line"}));
  // The command's own reason, on the line that ran it.
  EXPECT_NE(message.find("line 3 failed: unknown command \"bad\""), std::string::npos) << message;
}

}  // namespace
}  // namespace engine
