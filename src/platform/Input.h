#pragma once
// Touches, mouse and keys as the game reads them during a frame. Positions are screen pixels from
// the bottom-left corner, y up. Platform events (and headless injections) queue up between frames and
// are applied when the next frame begins, so a finger that goes down and up within one frame is still
// seen as Began, then Ended on the following frame.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/Geometry.h"

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position;
  Vec2 deltaPosition;
  float deltaTime = 0;
  int tapCount = 1;
};

// SDL keycodes: letters are their lower-case ASCII codes ('z'), see KeyFromName.
using Key = std::int32_t;

enum class MouseButton { Left = 0, Right = 1, Middle = 2 };

class Input {
 public:
  static int TouchCount();
  static const Touch& GetTouch(int index);
  static std::span<const Touch> Touches();

  static Vec2 MousePosition();
  static bool GetMouseButton(int button);      // held
  static bool GetMouseButtonDown(int button);  // pressed this frame
  static bool GetMouseButtonUp(int button);    // released this frame
  static Vec2 MouseScrollDelta();
  static bool MousePresent();

  static bool GetKey(Key key);
  static bool GetKeyDown(Key key);
  static bool GetKeyUp(Key key);
  // "z", "Escape", "Space"... (SDL key names); 0 for an unknown name.
  static Key KeyFromName(std::string_view name);
  // The characters typed this frame (UTF-8, as the platform's text input composed them: shift and
  // on-screen keyboards included); empty on most frames.
  static std::string_view TypedText();
  // A text field wants typed characters: windows show the on-screen keyboard while this is on.
  static void SetTextInputWanted(bool on);
  static bool TextInputWanted();

  // On desktops the left mouse button is reported as touch 0 while no finger touches the screen.
  static bool SimulateTouchesFromMouse();
  static void SetSimulateTouchesFromMouse(bool on);
  static bool MultiTouchEnabled();
  static void SetMultiTouchEnabled(bool on);

  // ---- feeding: window backends and headless injection ------------------------------------------
  static void FingerDown(int id, Vec2 position);
  static void FingerMove(int id, Vec2 position);
  static void FingerUp(int id, Vec2 position, bool canceled = false);
  // The complete touch list of the next frame, phases as given (scripted "touch" steps).
  static void SetNextFrameTouches(std::span<const Touch> touches);
  static void MouseMove(Vec2 position);
  static void MouseButtonEvent(int button, bool down, Vec2 position);
  static void MouseWheel(Vec2 delta);
  static void KeyEvent(Key key, bool down);
  static void TextEvent(std::string_view utf8);

  // Applies the queued events; called once at the start of every frame.
  static void BeginFrame(float deltaTime);
  static void Reset();
};

}  // namespace platform
