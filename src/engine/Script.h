#pragma once
// Scripted runs: a JSON Lines file of timed input and actions, played one step after another on the
// frame loop. Used by `tessel --script`, by store screenshots and by the whole-game tests.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Math.h"

namespace engine {

enum class ScriptTouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct ScriptTouch {
  int id = 0;
  ScriptTouchPhase phase = ScriptTouchPhase::Began;
  Vec2 position;  // screen pixels from the bottom-left
};

struct ScriptStep {
  enum class Kind {
    Frames,
    Wait,
    Touch,
    Tap,
    Drag,
    Pinch,
    TapNode,
    Key,
    Text,
    Mouse,
    Shot,
    Dump,
    Expect,
    Console,
    Quit
  };
  Kind kind = Kind::Frames;
  int line = 0;        // 1-based line in the file
  std::string source;  // the line as written, for messages
  int frames = 0;
  double seconds = 0;
  std::vector<ScriptTouch> touches;  // Touch
  Vec2 from, to;                     // Tap (from), Drag, Pinch first finger
  Vec2 from2, to2;                   // Pinch second finger
  std::string name;                  // TapNode / expect node, key name, file path
  std::string fromNode, toNode;      // Drag between the centres of two nodes instead of points
  bool flag = false;                 // key down, mouse left, expected active
  bool expectText = false;           // Expect: text (true) or active (false)
  bool expectNot = false;            // Expect: the text differs from `text`
  std::string text;                  // expected text, console command line, typed text
  Vec2 mouse;
};

struct ScriptError {
  int line = 0;
  std::string message;
};

// Parses the whole script; on the first malformed line returns false with its number and why.
// Blank lines are skipped.
bool ParseScript(std::string_view text, std::vector<ScriptStep>& steps, ScriptError& error);

class Application;
class Node;

// Exit codes of a scripted run.
inline constexpr int kScriptOk = 0;
inline constexpr int kScriptMalformed = 2;
inline constexpr int kScriptFailed = 3;

// Components that want their state in a node dump implement this (the engine's widgets are dumped
// without it): members written into `out` appear in the node's "widgets" list.
class IDumpState {
 public:
  virtual ~IDumpState() = default;
  virtual void DumpState(nlohmann::json& out) const = 0;
};

// The development console as scripts reach it ({"console": "complete animals"}): registered with
// base::Locator<IScriptConsole> while a console is installed; builds without one leave it empty.
class IScriptConsole {
 public:
  virtual ~IScriptConsole() = default;
  // Runs one command line now; false with one line saying why when the command failed.
  virtual bool RunScriptLine(const std::string& line, std::string& error) = 0;
};

// Plays steps on an application: input is queued before each frame, actions (shot, dump, expect)
// run between frames on the state the previous frame left.
class ScriptRunner {
 public:
  ScriptRunner(Application& app, std::vector<ScriptStep> steps);

  // Steps the application until the script ends, a step fails, the app quits or maxFrames frames
  // ran (negative: no limit). Returns kScriptOk, kScriptMalformed or kScriptFailed.
  int Run(int maxFrames = -1);
  const std::string& Message() const { return _message; }
  std::int64_t FramesRun() const { return _frames; }

  // The whole node tree of the loaded scenes as JSON text.
  static std::string DumpScenes();
  // A node by name (first depth-first, inactive ones too) or path "A/B/C" (a node named A, then
  // children); active nodes win over inactive ones of the same name.
  static Node* FindNode(std::string_view nameOrPath);

  // Reads a script file and runs it; a missing file counts as malformed.
  static int RunFile(Application& app, const std::string& path, int maxFrames, std::string* message = nullptr);

 private:
  enum class Status { Continue, Done, Failed };
  // Runs the actions due now and queues this frame's input.
  Status BeforeFrame();
  Status Fail(const ScriptStep& step, const std::string& why, int code = kScriptFailed);

  Application& _app;
  std::vector<ScriptStep> _steps;
  std::size_t _index = 0;
  int _stepFrame = 0;   // frames the current step has run
  int _stepFrames = 0;  // frames it needs (touch sequences)
  double _waitUntil = 0;
  bool _stepStarted = false;
  std::chrono::steady_clock::time_point _expectSince;  // when the running expect began looking
  std::int64_t _frames = 0;
  int _code = kScriptOk;
  std::string _message;
  bool _mouseLeft = false;
  Vec2 _dragFrom, _dragTo;  // the running drag's ends in pixels
};

}  // namespace engine
