/*
 * Feeds touches, mouse and keys to the dispatcher one frame at a time and checks which gesture
 * events come out, in what order and with which positions. A test sets the fields of the scripted
 * input, calls Step for one Update and compares the log the handlers have filled. Because whole
 * logs are compared, an event too many fails a test just as a missing one does. The input keeps
 * its state between steps, so one-frame signals have to be cleared by hand. The last test replaces
 * the script with the engine's own input and runs Update from a frame hook.
 */
#include "board/TouchDispatcher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "board/VisualConfigs.h"
#include "board/VisualHelper.h"

namespace game {
namespace {

// One frame of platform input at a time; tests set it, step, and read the recorded events.
class ScriptedInput : public ITouchInput {
 public:
  // Stays as it is until a test replaces it, so stepping twice presents the same touches, phases
  // included, in both frames.
  std::vector<TouchPoint> touches;
  std::set<int> overControl;  // finger ids currently over a button
  float screenWidth = 1080;
  engine::Vec2 mouse;
  bool leftDown = false, leftUp = false, rightUp = false;
  bool zDown = false, zHeld = false, zUp = false, xDown = false, xHeld = false;
  bool mouseOverControl = false;

  int TouchCount() const override { return static_cast<int>(touches.size()); }
  TouchPoint GetTouch(int i) const override { return touches[i]; }
  bool IsOverControl(const TouchPoint& t) const override { return overControl.count(t.fingerId) > 0; }
  float ScreenWidth() const override { return screenWidth; }
  engine::Vec2 MousePosition() const override { return mouse; }
  bool MouseButtonDown(int b) const override { return b == 0 && leftDown; }
  // Button 0 is the left and 1 the right one; other numbers read as not released.
  bool MouseButtonUp(int b) const override { return (b == 0 && leftUp) || (b == 1 && rightUp); }
  bool KeyDown(PointerKey k) const override { return k == PointerKey::Z ? zDown : xDown; }
  bool KeyHeld(PointerKey k) const override { return k == PointerKey::Z ? zHeld : xHeld; }
  // Reports the release of Z only. When X is let go, the dispatcher can tell just from KeyHeld
  // turning false.
  bool KeyUp(PointerKey k) const override { return k == PointerKey::Z && zUp; }
  bool IsPointerOverControl() const override { return mouseOverControl; }

  void One(TouchPhase phase, engine::Vec2 p, int id = 0) { touches = {{id, p, phase}}; }
  void Two(TouchPhase p1, engine::Vec2 a, TouchPhase p2, engine::Vec2 b) { touches = {{0, a, p1}, {1, b, p2}}; }
  // Drops the signals that last a single frame. Held keys and the mouse position stay, as they
  // would on a real device between a press and a release.
  void ClearPointer() { leftDown = leftUp = rightUp = zDown = zUp = xDown = false; }
};

std::string V(engine::Vec2 v) {
  char buf[64];
  // %g drops trailing zeros, so 500 prints as "500" and 500.05 as "500.05", which keeps the
  // expected logs short.
  std::snprintf(buf, sizeof buf, "%g,%g", v.x, v.y);
  return buf;
}

class TouchDispatcherTest : public ::testing::Test {
 protected:
  // The comma expression sizes the board first and then yields the helper, so the dispatcher is
  // built on a finished layout. It depends on configs, helper and input being declared before
  // dispatcher.
  TouchDispatcherTest()
      : helper(configs, ScreenMetrics::Full(1080, 1920)),
        dispatcher((helper.InitBoardSizes({15, 15}), helper), &input) {
    // Makes a handler that logs the event under the given name and keeps the event itself, so
    // tests can check the deltas, which the log leaves out. The names are string literals, so the
    // stored pointers stay valid.
    auto rec = [this](const char* name) {
      return [this, name](TouchEvent e) {
        log.push_back(std::string(name) + "(" + V(e.pos) + ")");
        last = e;
      };
    };
    auto recMulti = [this](const char* name) {
      return [this, name](MultiTouchEvent e) {
        log.push_back(std::string(name) + "(" + V(e.pos1) + ";" + V(e.pos2) + ")");
        lastMulti = e;
      };
    };
    dispatcher.OnTouchBegan.Add(rec("Began"));
    dispatcher.OnTouchEnded.Add(rec("Ended"));
    dispatcher.OnDragBegan.Add(rec("DragBegan"));
    dispatcher.OnDragMoved.Add(rec("DragMoved"));
    dispatcher.OnDragEnded.Add(rec("DragEnded"));
    dispatcher.OnMultiTouchBegan.Add(recMulti("MultiBegan"));
    dispatcher.OnMultiTouchMoved.Add(recMulti("MultiMoved"));
    dispatcher.OnMultiTouchEnded.Add(recMulti("MultiEnded"));
  }
  void Step() { dispatcher.Update(); }
  // Takes the fingers away without an Ended phase, so the dispatcher has to notice the end from
  // the touch count alone.
  void Lift() {
    input.touches.clear();
    Step();
  }

  VisualConfigs configs;
  VisualHelper helper;
  ScriptedInput input;
  TouchDispatcher dispatcher;
  std::vector<std::string> log;
  // The latest single-touch event of whatever kind; a test has to read it before the next step
  // that raises one.
  TouchEvent last;
  MultiTouchEvent lastMulti;
};

using Log = std::vector<std::string>;

// A finger that stays within the threshold gives a tap: its end is reported as Ended, not
// DragEnded. The extra Lift at the end shows that the empty frame afterwards raises nothing more.
TEST_F(TouchDispatcherTest, TapRaisesBeganThenEndedAndNoDrag) {
  input.One(TouchPhase::Began, {500, 800});
  Step();
  input.One(TouchPhase::Stationary, {500, 800});
  Step();
  input.One(TouchPhase::Moved, {500.05f, 800});  // within the 0.1-unit threshold
  Step();
  input.One(TouchPhase::Ended, {500.05f, 800});
  Step();
  Lift();
  EXPECT_EQ(log, (Log{"Began(500,800)", "Ended(500.05,800)"}));
  EXPECT_FALSE(dispatcher.IsTouching());
}

TEST_F(TouchDispatcherTest, DragPastThresholdAndItsDeltas) {
  input.One(TouchPhase::Began, {500, 800});
  Step();
  input.One(TouchPhase::Moved, {500.08f, 800});  // below threshold: nothing, but the reference moves
  Step();
  input.One(TouchPhase::Moved, {530, 800});
  Step();
  EXPECT_NEAR(last.deltaPos.x, 530 - 500.08f, 1e-3);  // from the last processed position, not startPos
  EXPECT_EQ(last.startPos, (engine::Vec2{500, 800}));
  // A resting finger raises no event, and the log at the end has no entry for this frame. The next
  // delta therefore still counts from (530, 800).
  input.One(TouchPhase::Stationary, {530, 800});
  Step();
  input.One(TouchPhase::Moved, {560, 790});
  Step();
  EXPECT_EQ(last.deltaPos, (engine::Vec2{30, -10}));
  // The end of a drag carries its own last movement, 565 - 560 = 5, so a listener that adds up
  // deltas does not lose it.
  input.One(TouchPhase::Ended, {565, 790});
  Step();
  EXPECT_EQ(last.deltaPos, (engine::Vec2{5, 0}));
  EXPECT_EQ(log, (Log{"Began(500,800)", "DragBegan(530,800)", "DragMoved(560,790)", "DragEnded(565,790)"}));
  EXPECT_FALSE(dispatcher.IsDragging());
}

TEST_F(TouchDispatcherTest, PositionsAreConvertedWithTheWidthFactor) {
  // The factor is 1080 / 720 = 1.5 and applies to both axes: (100, 200) becomes (150, 300).
  input.screenWidth = 720;
  input.One(TouchPhase::Began, {100, 200});
  Step();
  EXPECT_EQ(log, (Log{"Began(150,300)"}));
}

TEST_F(TouchDispatcherTest, FingerOnAButtonBeginsOnlyWhenItSlidesOff) {
  input.overControl = {0};
  input.One(TouchPhase::Began, {100, 100});
  Step();
  input.One(TouchPhase::Moved, {120, 100});
  Step();
  EXPECT_TRUE(log.empty());
  input.overControl.clear();
  // The touch begins where the finger left the button, at 140 and not at the 100 where it was
  // pressed, although its phase is Moved by now.
  input.One(TouchPhase::Moved, {140, 100});
  Step();
  // Once touching, sliding back over the button keeps the touch.
  input.overControl = {0};
  input.One(TouchPhase::Moved, {160, 100});
  Step();
  input.One(TouchPhase::Ended, {160, 100});
  Step();
  EXPECT_EQ(log, (Log{"Began(140,100)", "DragBegan(160,100)", "DragEnded(160,100)"}));
}

TEST_F(TouchDispatcherTest, SecondFingerIgnoredWithoutMultiTouch) {
  input.One(TouchPhase::Began, {100, 100});
  Step();
  // Multi-touch is off unless a test enables it, so the first finger's drag goes on while the
  // second is on the screen.
  input.Two(TouchPhase::Moved, {150, 100}, TouchPhase::Began, {600, 600});
  Step();
  input.Two(TouchPhase::Moved, {200, 100}, TouchPhase::Moved, {650, 600});
  Step();
  input.One(TouchPhase::Ended, {200, 100});
  Step();
  EXPECT_EQ(log, (Log{"Began(100,100)", "DragBegan(150,100)", "DragMoved(200,100)", "DragEnded(200,100)"}));
}

TEST_F(TouchDispatcherTest, SecondFingerDuringDragStartsAPinchWithoutEndingTheDrag) {
  dispatcher.EnableMultiTouch = true;
  input.One(TouchPhase::Began, {100, 100});
  Step();
  input.One(TouchPhase::Moved, {150, 100});
  Step();
  input.Two(TouchPhase::Moved, {160, 100}, TouchPhase::Began, {560, 400});
  Step();
  // The centre is the mean of both fingers, ((160 + 560) / 2, (100 + 400) / 2), and the delta runs
  // from the first to the second finger.
  EXPECT_EQ(lastMulti.baseCenter, (engine::Vec2{360, 250}));
  EXPECT_EQ(lastMulti.baseDelta, (engine::Vec2{400, 300}));
  input.Two(TouchPhase::Moved, {100, 100}, TouchPhase::Moved, {700, 900});
  Step();
  // The base stays fixed during the gesture, so a listener can work out the zoom from the two: the
  // distance grew from 500 to 1000, a factor of 2.
  EXPECT_EQ(lastMulti.delta, (engine::Vec2{600, 800}));
  EXPECT_EQ(lastMulti.baseDelta, (engine::Vec2{400, 300}));
  Lift();
  // There is no DragEnded: a listener that follows a drag has to treat MultiBegan as its end.
  // MultiEnded repeats the last positions, since no fingers are left to read.
  EXPECT_EQ(log, (Log{"Began(100,100)", "DragBegan(150,100)", "MultiBegan(160,100;560,400)",
                      "MultiMoved(100,100;700,900)", "MultiEnded(100,100;700,900)"}));
  EXPECT_FALSE(dispatcher.IsMultiTouch());
}

TEST_F(TouchDispatcherTest, PinchLiftOneFingerAndPressAgain) {
  dispatcher.EnableMultiTouch = true;
  input.Two(TouchPhase::Began, {100, 100}, TouchPhase::Began, {300, 100});
  Step();
  input.Two(TouchPhase::Moved, {90, 100}, TouchPhase::Moved, {320, 100});
  Step();
  input.One(TouchPhase::Moved, {90, 110});  // one finger lifted: nothing raised, no single touch
  Step();
  Step();
  // With one finger left, the pinch is paused rather than over, so the remaining finger does not
  // turn into a drag. A second finger starts it again.
  EXPECT_TRUE(dispatcher.IsMultiTouch());
  EXPECT_FALSE(dispatcher.IsMultiTouchStarted());
  input.Two(TouchPhase::Moved, {90, 110}, TouchPhase::Began, {500, 110});
  Step();
  // Measured anew from the positions at the second press, 500 - 90 = 410, so the change made
  // before the pause is not applied twice.
  EXPECT_EQ(lastMulti.baseDelta, (engine::Vec2{410, 0}));  // a fresh base
  input.Two(TouchPhase::Moved, {80, 110}, TouchPhase::Moved, {520, 110});
  Step();
  Lift();
  // The second empty frame must not raise MultiEnded again.
  Lift();
  EXPECT_EQ(log, (Log{"MultiBegan(100,100;300,100)", "MultiMoved(90,100;320,100)", "MultiBegan(90,110;500,110)",
                      "MultiMoved(80,110;520,110)", "MultiEnded(80,110;520,110)"}));
}

TEST_F(TouchDispatcherTest, CancelledFingerEndsThePinchAndButtonsStopIt) {
  dispatcher.EnableMultiTouch = true;
  input.Two(TouchPhase::Began, {100, 100}, TouchPhase::Began, {300, 100});
  Step();
  input.overControl = {1};
  input.Two(TouchPhase::Moved, {110, 100}, TouchPhase::Moved, {310, 100});
  Step();  // second finger over a control: the frame is skipped
  input.overControl.clear();
  input.Two(TouchPhase::Moved, {120, 100}, TouchPhase::Canceled, {320, 100});
  Step();
  // Neither the skipped frame nor the cancelling one updates the stored positions, so the end
  // reports those from the beginning.
  EXPECT_EQ(log, (Log{"MultiBegan(100,100;300,100)", "MultiEnded(100,100;300,100)"}));
}

TEST_F(TouchDispatcherTest, DisabledDispatcherRaisesNothing) {
  dispatcher.Enable = false;
  input.One(TouchPhase::Began, {100, 100});
  Step();
  EXPECT_TRUE(log.empty());
}

TEST_F(TouchDispatcherTest, PointerDragAndKeyPinches) {
  dispatcher.UsePointer = true;
  // The centre of the board in layout units. It serves as the second, fixed finger in the Z pinch
  // below.
  const engine::Vec2 mid = dispatcher.MidPoint();
  EXPECT_NEAR(mid.x, helper.BoardStartPos.x + helper.BoardSize.x / 2, 1e-3);
  EXPECT_NEAR(mid.y, 1920 - 320 - helper.BoardSize.y / 2, 1e-3);

  // Plain drag with the left button.
  input.mouse = {100, 100};
  input.leftDown = true;
  Step();
  // Without this the next step would see the button go down again instead of a pointer moving with
  // the button held.
  input.ClearPointer();
  input.mouse = {140, 100};
  Step();
  input.leftUp = true;
  Step();
  input.ClearPointer();
  EXPECT_EQ(log, (Log{"Began(100,100)", "DragBegan(140,100)", "DragEnded(140,100)"}));

  // Z pinches around the board centre; releasing Z ends it.
  log.clear();
  input.mouse = {200, 200};
  input.leftDown = true;
  Step();
  input.ClearPointer();
  // Z turns the touch in progress into a pinch between the pointer and the board centre. The log
  // shows neither an Ended nor a drag event for the touch it replaces.
  input.zDown = input.zHeld = true;
  Step();
  input.ClearPointer();
  input.mouse = {210, 190};
  Step();
  input.zHeld = false;
  input.zUp = true;
  Step();
  input.ClearPointer();
  const std::string m = V(mid);
  EXPECT_EQ(log, (Log{"Began(200,200)", "MultiBegan(200,200;" + m + ")", "MultiMoved(210,190;" + m + ")",
                      "MultiEnded(210,190;" + m + ")"}));

  // X pans: both fingers at the pointer; the button release ends the gesture.
  log.clear();
  input.mouse = {300, 300};
  // A new press works although the left button was not reported as released after the Z pinch:
  // releasing Z ended that gesture completely.
  input.leftDown = true;
  Step();
  input.ClearPointer();
  input.xDown = input.xHeld = true;
  Step();
  input.ClearPointer();
  input.mouse = {320, 330};
  Step();
  input.xHeld = false;
  // X and the button are let go in the same frame, and this must give a single MultiEnded.
  input.leftUp = true;
  Step();
  input.ClearPointer();
  EXPECT_EQ(log, (Log{"Began(300,300)", "MultiBegan(300,300;300,300)", "MultiMoved(320,330;320,330)",
                      "MultiEnded(320,330;320,330)"}));

  // Pointer over a control starts nothing.
  log.clear();
  input.mouseOverControl = true;
  input.leftDown = true;
  Step();
  EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace game

// ---- on the engine's real input --------------------------------------------------------------------

#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Graphic.h"
#include "engine/Node.h"

namespace game {
namespace {

// Here positions travel the whole way from injected screen touches, and whether a control lies
// under the finger is decided by the engine's own hit test.
TEST(TouchDispatcherEngineTest, InjectedTouchesAndAControlUnderTheFinger) {
  base::Log::SetStderr(false);
  engine::HeadlessApp app(540, 960);  // half the design: positions double in layout units
  VisualConfigs configs;
  VisualHelper helper(configs);
  EXPECT_FLOAT_EQ(helper.CanvasSize.x, 1080);
  helper.InitBoardSizes({15, 15});
  auto* root = engine::Node::Create("Canvas");
  root->AddComponent<engine::Canvas>();
  auto* button = engine::Node::Create("btn_test", root);
  button->Rect().anchorMin = button->Rect().anchorMax = {0, 0};
  button->Rect().pivot = {0, 0};
  button->Rect().sizeDelta = {200, 200};
  button->AddComponent<engine::SolidRect>();  // takes touches

  // Without an input argument the dispatcher reads the engine's touches instead of a script.
  TouchDispatcher dispatcher(helper);
  std::vector<std::string> log;
  dispatcher.OnTouchBegan.Add([&](TouchEvent e) { log.push_back("Began(" + V(e.pos) + ")"); });
  dispatcher.OnTouchEnded.Add([&](TouchEvent e) { log.push_back("Ended(" + V(e.pos) + ")"); });
  dispatcher.OnDragBegan.Add([&](TouchEvent e) { log.push_back("DragBegan(" + V(e.pos) + ")"); });
  dispatcher.OnDragEnded.Add([&](TouchEvent e) { log.push_back("DragEnded(" + V(e.pos) + ")"); });
  // Runs the dispatcher once a frame in the Update phase. The hook refers to the local dispatcher,
  // so it is removed before the test ends.
  const int hook = app.AddHook(engine::FramePhase::Update, [&] { dispatcher.Update(); });

  app.TouchDown(0, {300, 500});
  app.Step();
  app.TouchUp(0, {300, 500});
  app.Step(2);
  EXPECT_EQ(log, (std::vector<std::string>{"Began(600,1000)", "Ended(600,1000)"}));

  // Pressed on the button (100 × 100 px at the corner): nothing until the finger leaves it.
  log.clear();
  app.TouchDown(0, {50, 50});
  app.Step();
  app.TouchMove(0, {60, 60});
  app.Step();
  EXPECT_TRUE(log.empty());
  app.TouchMove(0, {150, 60});
  app.Step();
  app.TouchMove(0, {200, 60});
  app.Step();
  app.TouchUp(0, {200, 60});
  app.Step(2);
  // Positions double from pixels to units: the finger is first off the button at (150, 60), which
  // gives Began(300,120), and the move to 200 pixels starts the drag at 400.
  EXPECT_EQ(log, (std::vector<std::string>{"Began(300,120)", "DragBegan(400,120)", "DragEnded(400,120)"}));
  app.RemoveHook(hook);
}

}  // namespace
}  // namespace game
