/*
 * Drives the static Input state with finger, mouse and key events and checks what each frame then
 * reports. Events wait until BeginFrame, which turns them into touch phases, held states and
 * one-frame down and up edges. When two events for a finger cannot share a frame, the later one is
 * held over so that no phase is lost. Because the state belongs to the process, the fixture resets
 * it before and after each test.
 */
#include <gtest/gtest.h>

#include "platform/Input.h"

namespace {

using platform::Input;
using platform::TouchPhase;

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }
  // Advances one step of 1/60 second; events sent before this call become visible after it.
  static void Frame() { Input::BeginFrame(1.0f / 60); }
  static TouchPhase Phase(int i = 0) { return Input::GetTouch(i).phase; }
};

TEST_F(InputTest, TouchPhasesFollowFingerEvents) {
  Input::FingerDown(7, {10, 20});
  Frame();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 7);
  EXPECT_EQ(Phase(), TouchPhase::Began);
  Frame();
  EXPECT_EQ(Phase(), TouchPhase::Stationary);
  Input::FingerMove(7, {15, 20});
  // Two moves before one frame merge into a single Moved: from (10, 20) to (18, 25) the delta is
  // (8, 5).
  Input::FingerMove(7, {18, 25});
  Frame();
  EXPECT_EQ(Phase(), TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).position, (platform::Vec2{18, 25}));
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (platform::Vec2{8, 5}));
  Input::FingerUp(7, {18, 25});
  Frame();
  EXPECT_EQ(Phase(), TouchPhase::Ended);
  // Ended lasts for one frame, then the touch is gone.
  Frame();
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, QuickTapsAndCancelStillShowEveryPhase) {
  // Down and up between two frames: Began, then Ended on the next frame.
  Input::FingerDown(0, {1, 1});
  Input::FingerUp(0, {1, 1});
  Frame();
  EXPECT_EQ(Phase(), TouchPhase::Began);
  Frame();
  EXPECT_EQ(Phase(), TouchPhase::Ended);
  // The same finger id returns straight after Ended; the old touch must have left for index 0 to
  // show Began.
  Input::FingerDown(0, {2, 2});
  Frame();
  EXPECT_EQ(Phase(), TouchPhase::Began);
  // Lifted and put down again between two frames: Ended, then Began on the next frame.
  Frame();
  Input::FingerUp(0, {2, 2});
  Input::FingerDown(0, {3, 3});
  Frame();
  EXPECT_EQ(Phase(), TouchPhase::Ended);
  Frame();
  EXPECT_EQ(Phase(), TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).position, (platform::Vec2{3, 3}));
  Input::FingerUp(0, {2, 2}, /*canceled=*/true);
  Frame();
  EXPECT_EQ(Phase(), TouchPhase::Canceled);

  // Two fingers keep their own ids and order.
  Input::FingerDown(1, {0, 0});
  Input::FingerDown(2, {5, 5});
  Frame();
  Frame();
  ASSERT_EQ(Input::TouchCount(), 2);
  EXPECT_EQ(Input::GetTouch(1).fingerId, 2);
  // Both fingers are still down, yet the next frame reports a single touch.
  Input::SetMultiTouchEnabled(false);
  Frame();
  EXPECT_EQ(Input::TouchCount(), 1);
}

TEST_F(InputTest, ScriptedFramesStateTheTouchesOutright) {
  platform::Touch t;
  t.fingerId = 0;
  t.phase = TouchPhase::Began;
  t.position = {100, 200};
  Input::SetNextFrameTouches({&t, 1});
  Frame();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Phase(), TouchPhase::Began);
  t.phase = TouchPhase::Moved;
  t.position = {110, 200};
  Input::SetNextFrameTouches({&t, 1});
  Frame();
  // The test never fills in deltaPosition; it follows from the two scripted positions, 110 - 100 =
  // 10.
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (platform::Vec2{10, 0}));
  // Without a new scripted frame the touch continues as stationary; finger events move it on.
  Frame();
  EXPECT_EQ(Phase(), TouchPhase::Stationary);
  // Finger id 0 matches the scripted touch, so this event ends that touch.
  Input::FingerUp(0, {110, 200});
  Frame();
  EXPECT_EQ(Phase(), TouchPhase::Ended);
}

TEST_F(InputTest, MouseKeysAndSimulatedTouch) {
  // Letter keys carry the lowercase character as their code, whichever case the name has. Zero
  // means that no key has the name.
  const platform::Key z = Input::KeyFromName("z");
  EXPECT_EQ(z, 'z');
  EXPECT_EQ(Input::KeyFromName("Z"), 'z');
  EXPECT_NE(Input::KeyFromName("Escape"), 0);
  EXPECT_EQ(Input::KeyFromName("NoSuchKey"), 0);

  Input::KeyEvent(z, true);
  // A button event also moves the mouse position to its point.
  Input::MouseButtonEvent(0, true, {30, 40});
  Frame();
  EXPECT_TRUE(Input::GetKeyDown(z));
  EXPECT_TRUE(Input::GetKey(z));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::MousePosition(), (platform::Vec2{30, 40}));
  // The left button is also touch 0 while simulation is on.
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Phase(), TouchPhase::Began);

  Input::MouseMove({35, 40});
  Frame();
  // The down edge lasts one frame, while the held state stays until the release.
  EXPECT_FALSE(Input::GetKeyDown(z));
  EXPECT_TRUE(Input::GetKey(z));
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Phase(), TouchPhase::Moved);

  Input::KeyEvent(z, false);
  Input::MouseButtonEvent(0, false, {35, 40});
  Frame();
  EXPECT_TRUE(Input::GetKeyUp(z));
  EXPECT_FALSE(Input::GetKey(z));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Phase(), TouchPhase::Ended);

  // With simulation off the button is still tracked, but it no longer produces a touch.
  Input::SetSimulateTouchesFromMouse(false);
  Input::MouseButtonEvent(0, true, {1, 1});
  Frame();
  Frame();
  EXPECT_EQ(Input::TouchCount(), 0);
  EXPECT_TRUE(Input::GetMouseButton(0));
}

}  // namespace
