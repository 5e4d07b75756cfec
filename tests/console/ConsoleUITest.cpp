/*
 * Drives the on-screen console through simulated keys and fingers in a headless app, then reads
 * back what its nodes show. Input is queued first and takes effect when the app steps, so each
 * check follows at least one frame. The fixture's console holds the commands and output, and the
 * UI on top of it adds the typed line, scrolling and open state. The last test covers the separate
 * cursor that marks touches on the screen.
 */
#include "console/ConsoleUI.h"

#include <gtest/gtest.h>

#include "base/Log.h"
#include "console/DevConsole.h"
#include "console/TouchCursorUI.h"
#include "engine/Application.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Script.h"
#include "engine/ui/Text.h"
#include "platform/Input.h"

namespace game {
namespace {

using platform::Input;

class ConsoleUITest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    // The command counts its runs in the fixture, so a test can tell an executed line from one
    // that was only typed.
    console.Register({"echo", "echo TEXT", "prints TEXT", [this](DevConsole& c, const DevConsole::Args& a) {
                        ++runs;
                        c.Print(a.empty() ? "" : a[0]);
                        return std::string();
                      }});
    ui = ConsoleUI::Create(console);
    app.Step();
  }
  // Runs before the fixture's members are destroyed, so the UI nodes go while the console they
  // were created with still exists. It also keeps nodes from being found by name in the next test.
  void TearDown() override { engine::SceneManager::UnloadAll(); }

  // Press and release get a frame each. Without the release frame, repeated presses of one key,
  // such as PageUp, could merge into a single hold.
  void Press(const char* name) {
    const platform::Key key = Input::KeyFromName(name);
    Input::KeyEvent(key, true);
    app.Step();
    Input::KeyEvent(key, false);
    app.Step();
  }
  void Type(const std::string& text) {
    for (char c : text) Press(std::string(1, c).c_str());
  }
  std::string Shown(const char* node) {
    engine::Node* n = engine::ScriptRunner::FindNode(node);
    return n ? n->GetComponent<engine::ui::Text>()->GetText() : "<none>";
  }
  // All four fingers land before the first frame and lift together after the hold, so the hold
  // time is what separates a tap from a long press.
  void FourFingers(double holdSeconds) {
    for (int i = 0; i < 4; ++i) Input::FingerDown(i, {100.0f + 100 * i, 500});
    app.StepSeconds(holdSeconds);
    for (int i = 0; i < 4; ++i) Input::FingerUp(i, {100.0f + 100 * i, 500});
    app.Step(2);
  }

  engine::HeadlessApp app{1080, 1920};
  DevConsole console;
  ConsoleUI* ui = nullptr;
  int runs = 0;
};

TEST_F(ConsoleUITest, BackQuoteOpensATextFieldThatRunsTheTypedLine) {
  Type("echo");
  EXPECT_FALSE(ui->IsOpen());
  EXPECT_EQ(ui->Typing(), "");  // closed, it reads no keys
  EXPECT_FALSE(engine::ScriptRunner::FindNode("pnl_console")->ActiveInHierarchy());

  Press("`");
  ASSERT_TRUE(ui->IsOpen());
  EXPECT_TRUE(engine::ScriptRunner::FindNode("pnl_console")->ActiveInHierarchy());
  Type("ec");
  // Completion adds a space after the name, so the argument can be typed at once. The trailing
  // underscore in the shown text is the caret and is not part of Typing().
  Press("Tab");
  EXPECT_EQ(ui->Typing(), "echo ");
  Type("hi");
  EXPECT_EQ(Shown("input_console"), "> echo hi_");
  Press("Backspace");
  Type("ey");
  Press("Return");
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ui->Typing(), "");
  EXPECT_EQ(console.Lines().back(), "hey");
  const std::string output = Shown("txt_console_output");
  EXPECT_NE(output.find("> echo hey\nhey"), std::string::npos) << output;

  Press("Up");
  EXPECT_EQ(ui->Typing(), "echo hey");
  Press("Down");
  EXPECT_EQ(ui->Typing(), "");
  // Shift stays down across both presses, turning a into A and - into a typed underscore.
  Input::KeyEvent(Input::KeyFromName("Left Shift"), true);
  Press("a");
  Press("-");
  Input::KeyEvent(Input::KeyFromName("Left Shift"), false);
  EXPECT_EQ(ui->Typing(), "A_");

  Press("Escape");
  EXPECT_FALSE(ui->IsOpen());
  Press("Return");
  EXPECT_EQ(runs, 1);
}

TEST_F(ConsoleUITest, AFourFingerTapOpensAndClosesItButAHoldDoesNot) {
  FourFingers(0.1);
  EXPECT_TRUE(ui->IsOpen());
  FourFingers(0.1);
  EXPECT_FALSE(ui->IsOpen());
  FourFingers(1.0);
  EXPECT_FALSE(ui->IsOpen());
  // Three fingers are a gesture of the board, not the console's.
  for (int i = 0; i < 3; ++i) Input::FingerDown(i, {100.0f * (i + 1), 500});
  app.Step();
  for (int i = 0; i < 3; ++i) Input::FingerUp(i, {100.0f * (i + 1), 500});
  app.Step(2);
  EXPECT_FALSE(ui->IsOpen());
}

TEST_F(ConsoleUITest, TheOutputScrollsBackAndForward) {
  for (int i = 0; i < 60; ++i) console.Print("line " + std::to_string(i), false);
  ui->SetOpen(true);
  app.Step();
  EXPECT_NE(Shown("txt_console_output").find("line 59"), std::string::npos);
  Press("PageUp");
  // A page is one line less than the visible count, so one line stays in view between pages. The
  // lowest line shown is now 59 - (kVisibleLines - 1).
  EXPECT_EQ(ui->ScrollBack(), static_cast<std::size_t>(ConsoleUI::kVisibleLines - 1));
  const std::string back = Shown("txt_console_output");
  EXPECT_EQ(back.find("line 59"), std::string::npos) << back;
  EXPECT_NE(back.find("line 38"), std::string::npos) << back;
  for (int i = 0; i < 5; ++i) Press("PageUp");
  EXPECT_EQ(ui->ScrollBack(), console.Lines().size() - ConsoleUI::kVisibleLines);  // stops at the oldest
  for (int i = 0; i < 6; ++i) Press("PageDown");
  EXPECT_EQ(ui->ScrollBack(), 0u);
}

TEST_F(ConsoleUITest, TheRecordingCursorFollowsEveryFinger) {
  TouchCursorUI* cursor = TouchCursorUI::Create();
  Input::FingerDown(0, {100, 100});
  Input::FingerDown(1, {540, 960});
  app.Step();
  EXPECT_EQ(cursor->Shown(), 0);  // off until switched on
  cursor->SetOn(true);
  // Finger 0 went down before the cursor was switched on and has not moved since, yet it is
  // counted too.
  Input::FingerMove(1, {600, 1000});
  app.Step();
  EXPECT_EQ(cursor->Shown(), 2);
  engine::Node* marker = engine::ScriptRunner::FindNode("img_touch_1");
  ASSERT_TRUE(marker && marker->ActiveInHierarchy());
  EXPECT_EQ(marker->Rect().anchoredPosition, engine::Vec2(600, 1000));  // one layout unit per pixel here
  Input::FingerUp(0, {100, 100});
  Input::FingerUp(1, {600, 1000});
  app.Step(2);
  EXPECT_EQ(cursor->Shown(), 0);
  // The marker is hidden rather than destroyed when its finger lifts, so the pointer taken earlier
  // can still be used.
  EXPECT_FALSE(marker->ActiveInHierarchy());
}

}  // namespace
}  // namespace game
