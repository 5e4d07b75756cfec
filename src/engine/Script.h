#pragma once
// Scripted runs: a JSON Lines file of timed input and actions, played one step after another on the
// frame loop. Used by `tessel --script`, by store screenshots and by the whole-game tests.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class ScriptTouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct ScriptTouch {
  int id = 0;
  ScriptTouchPhase phase = ScriptTouchPhase::Began;
  Vec2 position;  // screen pixels from the bottom-left
};

struct ScriptStep {
  enum class Kind { Frames, Wait, Touch, Tap, Drag, Pinch, TapNode, Key, Mouse, Shot, Dump, Expect, Quit };
  Kind kind = Kind::Frames;
  int line = 0;             // 1-based line in the file
  std::string source;       // the line as written, for messages
  int frames = 0;
  double seconds = 0;
  std::vector<ScriptTouch> touches;  // Touch
  Vec2 from, to;                     // Tap (from), Drag, Pinch first finger
  Vec2 from2, to2;                   // Pinch second finger
  std::string name;                  // TapNode / expect node, key name, file path
  bool flag = false;                 // key down, mouse left, expected active
  bool expectText = false;           // Expect: text (true) or active (false)
  std::string text;                  // expected text
  Vec2 mouse;
};

struct ScriptError {
  int line = 0;
  std::string message;
};

// Parses the whole script; on the first malformed line returns false with its number and why.
// Blank lines are skipped.
bool ParseScript(std::string_view text, std::vector<ScriptStep>& steps, ScriptError& error);

}  // namespace engine
