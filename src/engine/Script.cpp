/*
 * Turns a script of one JSON object per line into ScriptStep records and plays them against an
 * Application frame by frame. ParseScript checks the whole text before anything runs, so a bad
 * line stops the script with no frame stepped. ScriptRunner::Run then alternates BeforeFrame,
 * which feeds input or checks state, with Application::Step. BeforeFrame is a state machine:
 * _index picks the step, while _stepStarted and _stepFrame hold the progress inside it and are
 * reset when the step ends. Lookups and dumps walk the loaded scenes afresh on each call, so they
 * see nodes as they are at that moment.
 */
#include "engine/Script.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace engine {

namespace {
using nlohmann::json;

// Thrown by the parse helpers below and caught in ParseScript, which adds the line number. It does
// not derive from std::exception, so its message is reported without the "not valid JSON" prefix.
struct Bad {
  std::string message;
};

// Whole and fractional numbers both pass, so 3 and 3.0 give the same double. `what` is used only
// to word the error.
double Number(const json& j, const char* what) {
  if (!j.is_number()) throw Bad{std::string(what) + " must be a number"};
  const double v = j.get<double>();
  if (!std::isfinite(v)) throw Bad{std::string(what) + " must be finite"};
  return v;
}

// Zero passes, so a wait or a drag of 0 seconds is valid; FramesFor still gives such a drag one
// move.
double NonNegative(const json& j, const char* what) {
  const double v = Number(j, what);
  if (v < 0) throw Bad{std::string(what) + " must not be negative"};
  return v;
}

Vec2 Point(const json& j, const char* what) {
  // The size is checked before j[0] and j[1] are read, because indexing a const json array past
  // its end is undefined.
  if (!j.is_array() || j.size() != 2) throw Bad{std::string(what) + " must be [x, y]"};
  return {static_cast<float>(Number(j[0], what)), static_cast<float>(Number(j[1], what))};
}

// Returns a reference into obj, so the parsed document must outlive its use; ParseScript keeps it
// alive for the whole ParseStep call.
const json& Member(const json& obj, const char* key, const char* what) {
  if (!obj.is_object() || !obj.contains(key)) throw Bad{std::string(what) + " needs \"" + key + "\""};
  return obj.at(key);
}

// Looks for extra members; a missing one is Member's concern. A misspelt optional member, such as
// "second" in a drag, is thus an error instead of silently leaving the default duration in force.
void OnlyKeys(const json& obj, std::initializer_list<const char*> keys, const char* what) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    bool known = false;
    for (const char* k : keys) known = known || it.key() == k;
    if (!known) throw Bad{std::string("unknown member \"") + it.key() + "\" in " + what};
  }
}

std::string String(const json& j, const char* what) {
  // The type test must come first: get_ref throws the library's own exception when the value is
  // not a string.
  if (!j.is_string() || j.get_ref<const std::string&>().empty())
    throw Bad{std::string(what) + " must be a non-empty string"};
  return j.get<std::string>();
}

bool Bool(const json& j, const char* what) {
  // Strict on purpose of the format: 0, 1 and "true" are rejected, as nothing is converted.
  if (!j.is_boolean()) throw Bad{std::string(what) + " must be true or false"};
  return j.get<bool>();
}

// Names are matched case-sensitively, and both spellings of the cancelled phase are accepted.
ScriptTouchPhase Phase(const json& j) {
  const std::string p = String(j, "phase");
  if (p == "began") return ScriptTouchPhase::Began;
  if (p == "moved") return ScriptTouchPhase::Moved;
  if (p == "stationary") return ScriptTouchPhase::Stationary;
  if (p == "ended") return ScriptTouchPhase::Ended;
  if (p == "canceled" || p == "cancelled") return ScriptTouchPhase::Canceled;
  throw Bad{"unknown touch phase \"" + p + "\""};
}

// The member's name picks the kind, and its value fills just the fields that kind uses; the others
// keep their defaults. Line number and source text are added by ParseScript afterwards.
ScriptStep ParseStep(const json& j) {
  // {"tap": [1, 2], "wait": 1} is refused here, while {"key": "a", "down": false} is let through.
  // A lone {"down": true} also passes this test and ends as an unknown step at the bottom.
  if (!j.is_object() || j.size() != 1) {
    // "key" steps carry "down" beside them, "mouse" nothing else.
    if (!(j.is_object() && j.size() == 2 && j.contains("key") && j.contains("down"))) {
      throw Bad{"a step is an object with exactly one action"};
    }
  }
  ScriptStep s;
  const auto first = j.begin();
  const std::string key = first.key();
  const json& v = first.value();
  // Tested by membership and before the other kinds, because json objects iterate in key order:
  // with both members present, the first one is "down", not "key".
  if (j.contains("key")) {
    s.kind = ScriptStep::Kind::Key;
    s.name = String(j.at("key"), "key");
    // Without "down" the step is a press. Letting the key go takes another step with "down":
    // false.
    s.flag = j.contains("down") ? Bool(j.at("down"), "down") : true;
  } else if (key == "frames") {
    s.kind = ScriptStep::Kind::Frames;
    // The range is checked as 64-bit before the narrowing to int below, which 100000000 fits. An
    // unsigned value above the int64 range turns negative in the conversion and is refused too.
    // 2.0 is refused because it parses as a floating-point number.
    if (!v.is_number_integer() || v.get<std::int64_t>() < 0 || v.get<std::int64_t>() > 100000000) {
      throw Bad{"frames must be a whole number from 0"};
    }
    s.frames = v.get<int>();
  } else if (key == "wait") {
    s.kind = ScriptStep::Kind::Wait;
    s.seconds = NonNegative(v, "wait");
  } else if (key == "touch") {
    s.kind = ScriptStep::Kind::Touch;
    // An empty list is valid and gives a frame with no touches set.
    if (!v.is_array()) throw Bad{"touch must be a list of touches"};
    for (const json& t : v) {
      if (!t.is_object()) throw Bad{"a touch is an object"};
      OnlyKeys(t, {"id", "phase", "x", "y"}, "touch");
      ScriptTouch touch;
      const json& id = Member(t, "id", "touch");
      if (!id.is_number_integer()) throw Bad{"touch id must be a whole number"};
      touch.id = id.get<int>();
      touch.phase = Phase(Member(t, "phase", "touch"));
      touch.position = {static_cast<float>(Number(Member(t, "x", "touch"), "x")),
                        static_cast<float>(Number(Member(t, "y", "touch"), "y"))};
      s.touches.push_back(touch);
    }
  } else if (key == "tap") {
    s.kind = ScriptStep::Kind::Tap;
    s.from = Point(v, "tap");
  } else if (key == "drag") {
    s.kind = ScriptStep::Kind::Drag;
    OnlyKeys(v, {"from", "to", "seconds"}, "drag");
    // Ends are points in pixels or node names ("Cell_0_1"), found when the drag starts.
    const json& from = Member(v, "from", "drag");
    const json& to = Member(v, "to", "drag");
    // A string sets the name and leaves the point at its default. BeforeFrame replaces the point
    // by the node's centre when a name is present.
    if (from.is_string()) {
      s.fromNode = from.get<std::string>();
    } else {
      s.from = Point(from, "drag from");
    }
    if (to.is_string()) {
      s.toNode = to.get<std::string>();
    } else {
      s.to = Point(to, "drag to");
    }
    // The default of 0.25 seconds becomes 15 moves, since FramesFor counts 60 frames to the
    // second.
    s.seconds = v.contains("seconds") ? NonNegative(v.at("seconds"), "seconds") : 0.25;
  } else if (key == "pinch") {
    s.kind = ScriptStep::Kind::Pinch;
    OnlyKeys(v, {"from", "to", "seconds"}, "pinch");
    const json& f = Member(v, "from", "pinch");
    const json& t = Member(v, "to", "pinch");
    // Both outer shapes are checked first, so that f[0] to t[1] exist when Point reads them.
    if (!f.is_array() || f.size() != 2 || !t.is_array() || t.size() != 2) {
      throw Bad{"pinch from and to must be [[x1, y1], [x2, y2]]"};
    }
    s.from = Point(f[0], "pinch from");
    s.from2 = Point(f[1], "pinch from");
    s.to = Point(t[0], "pinch to");
    s.to2 = Point(t[1], "pinch to");
    s.seconds = v.contains("seconds") ? NonNegative(v.at("seconds"), "seconds") : 0.25;
  } else if (key == "tapNode") {
    s.kind = ScriptStep::Kind::TapNode;
    s.name = String(v, "tapNode");
  } else if (key == "mouse") {
    s.kind = ScriptStep::Kind::Mouse;
    OnlyKeys(v, {"x", "y", "left"}, "mouse");
    s.mouse = {static_cast<float>(Number(Member(v, "x", "mouse"), "x")),
               static_cast<float>(Number(Member(v, "y", "mouse"), "y"))};
    // Leaving out "left" means the button is up, so a plain move after a step with "left": true
    // also releases the button. A mouse drag must repeat "left": true in its moves.
    s.flag = v.contains("left") ? Bool(v.at("left"), "left") : false;
  } else if (key == "shot") {
    s.kind = ScriptStep::Kind::Shot;
    s.name = String(v, "shot");
  } else if (key == "dump") {
    s.kind = ScriptStep::Kind::Dump;
    s.name = String(v, "dump");
  } else if (key == "expect") {
    s.kind = ScriptStep::Kind::Expect;
    OnlyKeys(v, {"node", "text", "textNot", "active", "within"}, "expect");
    s.name = String(Member(v, "node", "expect"), "expect node");
    // Seconds of real time to keep looking, for what waits on another process (a server's answer).
    if (v.contains("within")) s.seconds = NonNegative(v.at("within"), "expect within");
    const bool hasText = v.contains("text"), hasNot = v.contains("textNot"), hasActive = v.contains("active");
    // Counts the conditions given: "text" together with "active" makes 2 and none makes 0, and
    // both are refused.
    if (int(hasText) + int(hasNot) + int(hasActive) != 1) {
      throw Bad{"expect needs one of \"text\", \"textNot\" or \"active\""};
    }
    s.expectText = hasText || hasNot;
    s.expectNot = hasNot;
    if (s.expectText) {
      const char* key = hasNot ? "textNot" : "text";
      // Checked with is_string instead of String, so that an empty text can be expected.
      if (!v.at(key).is_string()) throw Bad{"expect text must be a string"};
      s.text = v.at(key).get<std::string>();
    } else {
      s.flag = Bool(v.at("active"), "expect active");
    }
  } else if (key == "text") {
    // Typed characters, as the platform's text input hands them to a focused field.
    s.kind = ScriptStep::Kind::Text;
    s.text = String(v, "text");
  } else if (key == "console") {
    s.kind = ScriptStep::Kind::Console;
    s.text = String(v, "console");
  } else if (key == "quit") {
    s.kind = ScriptStep::Kind::Quit;
    // The value carries no choice; {"quit": false} is an error, not a step that does nothing.
    if (!Bool(v, "quit")) throw Bad{"quit must be true"};
  } else {
    throw Bad{"unknown step \"" + key + "\""};
  }
  return s;
}
}  // namespace

// Stops at the first bad line and describes it in error. On failure steps still holds those parsed
// before that line, so callers must go by the return value; on success error is left untouched.
bool ParseScript(std::string_view text, std::vector<ScriptStep>& steps, ScriptError& error) {
  steps.clear();
  int lineNo = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    // A last line without a newline ends at the end of the text. For "A\nB" the lines end at 1 and
    // 3, and the second one leaves the loop.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    // Files with CRLF endings leave a '\r' behind after the split at '\n'. Dropping it lets blank
    // lines be recognised and keeps it out of the step's source.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Blank lines are skipped after lineNo was raised, so reported numbers match those in an
    // editor.
    if (line.find_first_not_of(" \t") == std::string_view::npos) {
      if (end == text.size()) break;
      continue;
    }
    try {
      const json j = json::parse(line);
      ScriptStep step = ParseStep(j);
      step.line = lineNo;
      // Copied because line is only a view into the caller's text, while Fail quotes the source
      // long after parsing.
      step.source = std::string(line);
      steps.push_back(std::move(step));
    } catch (const Bad& bad) {
      error = {lineNo, bad.message};
      return false;
    } catch (const std::exception& e) {
      error = {lineNo, std::string("not valid JSON: ") + e.what()};
      return false;
    }
    if (end == text.size()) break;
  }
  return true;
}

}  // namespace engine

// ---- runner ------------------------------------------------------------------------------------

#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/Locator.h"
#include "base/Log.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/SwipePages.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextField.h"
#include "engine/ui/Toggle.h"
#include "platform/Input.h"

namespace engine {

namespace {
using nlohmann::json;

// Turns the length of drags and pinches into a count of moves. The clock is not consulted there,
// so a gesture has the same number of moves at whatever speed frames really run.
constexpr int kFramesPerSecond = 60;

// At least 1, because BeforeFrame divides by the result: 0.1 seconds gives 6, and 0 gives 1.
int FramesFor(double seconds) { return std::max(1, static_cast<int>(std::lround(seconds * kFramesPerSecond))); }

json ColorJson(const Color& c) { return json::array({c.r, c.g, c.b, c.a}); }

// Takes the nearest canvas at or above the node. The lower bound keeps NodeJson from dividing by
// zero, and 1 leaves rectangles unscaled where there is no canvas.
float LayoutScale(const Node* node) {
  for (const Node* n = node; n; n = n->Parent()) {
    if (const Canvas* c = n->GetCanvas()) return std::max(0.0001f, c->ScaleFactor());
  }
  return 1;
}

// Describes a node's live components. The type tests form one chain that ends at the first match,
// so their order matters: the Graphic branch gets just those that are neither Text nor Image.
json WidgetsJson(const Node& node) {
  json widgets = json::array();
  for (const auto& comp : node.Components()) {
    if (comp->IsDestroyed()) continue;
    const Component* c = comp.get();
    // Stays null when no type below matches; such a component is left out of the dump unless it
    // implements IDumpState.
    json w;
    if (auto* t = dynamic_cast<const ui::Text*>(c)) {
      w = {{"type", "Text"}, {"text", t->GetText()}, {"color", ColorJson(t->color)}, {"fontSize", t->UsedFontSize()}};
    } else if (auto* img = dynamic_cast<const Image*>(c)) {
      w = {{"type", "Image"},
           {"sprite", img->sprite ? json(img->sprite->Name()) : json(nullptr)},
           {"color", ColorJson(img->color)}};
      if (img->type == Image::Type::Filled) w["fillAmount"] = img->fillAmount;
    } else if (auto* g = dynamic_cast<const Graphic*>(c)) {
      w = {{"type", "Graphic"}, {"color", ColorJson(g->color)}};
    } else if (auto* b = dynamic_cast<const ui::Button*>(c)) {
      w = {{"type", "Button"}, {"interactable", b->IsInteractable()}};
    } else if (auto* tg = dynamic_cast<const ui::Toggle*>(c)) {
      w = {{"type", "Toggle"}, {"isOn", tg->IsOn()}, {"interactable", tg->IsInteractable()}};
    } else if (auto* s = dynamic_cast<const ui::Slider*>(c)) {
      w = {{"type", "Slider"},
           {"value", s->Value()},
           {"minValue", s->MinValue()},
           {"maxValue", s->MaxValue()},
           {"interactable", s->IsInteractable()}};
    } else if (auto* cg = dynamic_cast<const CanvasGroup*>(c)) {
      w = {{"type", "CanvasGroup"},
           {"alpha", cg->alpha},
           {"interactable", cg->interactable},
           {"blocksRaycasts", cg->blocksRaycasts}};
    } else if (auto* sr = dynamic_cast<const ui::ScrollRect*>(c)) {
      const Vec2 p = sr->NormalizedPosition();
      w = {{"type", "ScrollRect"}, {"normalizedPosition", json::array({p.x, p.y})}};
    } else if (auto* tf = dynamic_cast<const ui::TextField*>(c)) {
      w = {{"type", "TextField"}, {"value", tf->Value()}, {"focused", tf->IsFocused()}};
    } else if (auto* sp = dynamic_cast<const ui::SwipePages*>(c)) {
      w = {{"type", "SwipePages"}, {"page", sp->CurrentPage()}, {"pageCount", sp->PageCount()}};
    }
    // Stands apart from the chain above, so a component can add its own state to the members
    // already written for its type.
    if (auto* d = dynamic_cast<const IDumpState*>(c)) {
      if (w.is_null()) w = json::object();
      try {
        d->DumpState(w);
      } catch (...) {
        // A failing DumpState is logged and does not end the dump; what it had written into w up
        // to then is kept.
        base::Log::CurrentException("[Script] DumpState failed");
      }
      if (!w.contains("type")) w["type"] = "Component";
    }
    if (!w.is_null()) {
      // Written only when false, so a widget without this member is enabled.
      if (!c->Enabled()) w["enabled"] = false;
      widgets.push_back(std::move(w));
    }
  }
  return widgets;
}

// Recurses through the children, inactive ones included. The rectangle is divided by the canvas
// scale: a world width of 200 under a scale of 2 is dumped as 100. "widgets" and "children" are
// absent when there are none.
json NodeJson(const Node& node) {
  const float scale = LayoutScale(&node);
  const Rect r = node.Rect().WorldRect();
  json j = {
      {"name", node.Name()},
      {"path", node.Path()},
      {"active", node.ActiveInHierarchy()},
      {"activeSelf", node.ActiveSelf()},
      {"rect", {{"x", r.x / scale}, {"y", r.y / scale}, {"width", r.width / scale}, {"height", r.height / scale}}}};
  json widgets = WidgetsJson(node);
  if (!widgets.empty()) j["widgets"] = std::move(widgets);
  if (node.ChildCount() > 0) {
    json children = json::array();
    for (const auto& child : node.Children()) children.push_back(NodeJson(*child));
    j["children"] = std::move(children);
  }
  return j;
}

// Depth first, with the node itself tested before its children. With activeOnly an inactive node
// cuts off its whole subtree.
Node* FindIn(Node* n, std::string_view name, bool activeOnly) {
  if (activeOnly && !n->ActiveInHierarchy()) return nullptr;
  if (n->Name() == name) return n;
  for (const auto& child : n->Children()) {
    if (Node* hit = FindIn(child.get(), name, activeOnly)) return hit;
  }
  return nullptr;
}

Node* FindByName(std::string_view name, bool activeOnly) {
  Node* hit = nullptr;
  SceneManager::ForEachRoot([&](Node* root) {
    // ForEachRoot can not be stopped early, so this guard keeps the first hit from being replaced
    // by one under a later root.
    if (!hit) hit = FindIn(root, name, activeOnly);
  });
  return hit;
}

// The path must contain a slash, which FindNode ensures: "A/B/C" is split into the head "A" and
// the rest "B/C".
Node* FindByPath(std::string_view path, bool activeOnly) {
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  const std::string_view rest = path.substr(slash + 1);
  Node* found = nullptr;
  // Any node named like the first step whose subtree holds the rest of the path.
  std::function<void(Node*)> visit = [&](Node* n) {
    if (found || (activeOnly && !n->ActiveInHierarchy())) return;
    if (n->Name() == head) {
      // A node with the right name but without the rest below it does not end the search; its
      // children are visited next, so a deeper "A" can still match.
      if (Node* m = n->Find(rest); m && (!activeOnly || m->ActiveInHierarchy())) {
        found = m;
        return;
      }
    }
    for (const auto& child : n->Children()) visit(child.get());
  };
  SceneManager::ForEachRoot([&](Node* root) { visit(root); });
  return found;
}
}  // namespace

// Searches active nodes first and then all of them, so an active node wins over an inactive
// namesake that comes earlier in the tree. The result may therefore be inactive, or null, and
// callers that need an active node must check.
Node* ScriptRunner::FindNode(std::string_view nameOrPath) {
  const bool isPath = nameOrPath.find('/') != std::string_view::npos;
  Node* n = isPath ? FindByPath(nameOrPath, true) : FindByName(nameOrPath, true);
  if (!n) n = isPath ? FindByPath(nameOrPath, false) : FindByName(nameOrPath, false);
  return n;
}

// The persistent scene is given a fixed name here, whatever its Name() returns, so readers of the
// dump can rely on it.
std::string ScriptRunner::DumpScenes() {
  json scenes = json::array();
  for (Scene* s : SceneManager::LoadedScenes()) {
    json roots = json::array();
    for (const auto& root : s->Roots()) roots.push_back(NodeJson(*root));
    scenes.push_back({{"name", s->IsPersistent() ? std::string("DontDestroyOnLoad") : s->Name()},
                      {"persistent", s->IsPersistent()},
                      {"roots", std::move(roots)}});
  }
  json out = {
      {"activeScene", SceneManager::ActiveSceneName()}, {"frame", Time::FrameCount()}, {"scenes", std::move(scenes)}};
  return out.dump(2);
}

ScriptRunner::ScriptRunner(Application& app, std::vector<ScriptStep> steps) : _app(app), _steps(std::move(steps)) {}

// Records the code and message that Run and RunFile hand on, and returns Failed so that a step can
// end with `return Fail(...)`. _index stays on the failed step.
ScriptRunner::Status ScriptRunner::Fail(const ScriptStep& step, const std::string& why, int code) {
  _code = code;
  _message = "Script step on line " + std::to_string(step.line) + " failed: " + why + " (" + step.source + ")";
  base::Log::Error("[Script] {0}", _message);
  return Status::Failed;
}

// Works through steps until one needs a frame. Continue asks Run to step the application and call
// again; `continue` after next() goes on to the following step within the same call. Steps that
// need no frame of their own, such as a passing expect, therefore run back to back between two
// frames.
ScriptRunner::Status ScriptRunner::BeforeFrame() {
  using K = ScriptStep::Kind;
  using platform::Input;
  while (_index < _steps.size()) {
    const ScriptStep& s = _steps[_index];
    // True on the first call for a step and false on its later ones, until next() resets the flag.
    // Set-up such as deadlines and finger-down events hangs on it.
    const bool first = !_stepStarted;
    _stepStarted = true;
    auto next = [&] {
      ++_index;
      _stepStarted = false;
      _stepFrame = 0;
    };
    switch (s.kind) {
      case K::Frames:
        // "frames": 3 returns Continue with _stepFrame at 0, 1 and 2, and the fourth call moves
        // on, so exactly three frames run. With 0 the step passes at once.
        if (_stepFrame >= s.frames) {
          next();
          continue;
        }
        ++_stepFrame;
        return Status::Continue;
      case K::Wait:
        // The deadline is fixed once, in real time. The small margin absorbs floating-point
        // rounding, which could otherwise leave the clock a hair below the deadline and cost
        // another frame.
        if (first) _waitUntil = Time::RealtimeSinceStartup() + s.seconds - 1e-9;
        if (Time::RealtimeSinceStartup() >= _waitUntil) {
          next();
          continue;
        }
        return Status::Continue;
      case K::Touch: {
        // The touches were sent on the first call and their frame has run since, so nothing
        // remains to be done.
        if (!first) {
          next();
          continue;
        }
        std::vector<platform::Touch> touches;
        for (const ScriptTouch& t : s.touches) {
          platform::Touch pt;
          pt.fingerId = t.id;
          // Converts by number, so ScriptTouchPhase and platform::TouchPhase must keep the same
          // values; a change to one has to be made in the other.
          pt.phase = static_cast<platform::TouchPhase>(static_cast<int>(t.phase));
          pt.position = t.position;
          touches.push_back(pt);
        }
        Input::SetNextFrameTouches(touches);
        return Status::Continue;
      }
      case K::Tap:
      case K::TapNode: {
        Vec2 at = s.from;
        if (s.kind == K::TapNode) {
          // Looked up again on each call, so the finger is lifted where the node is by then. A
          // missing or inactive node fails the step only before the press.
          Node* n = FindNode(s.name);
          if (first && (!n || !n->ActiveInHierarchy())) return Fail(s, "no active node \"" + s.name + "\"");
          if (n) at = HeadlessApp::ScreenCenterOf(n);
        }
        if (first) {
          Input::FingerDown(0, at);
          // Serves as a phase here: 1 means the finger is down, 2 that it was lifted. Press and
          // release each get a frame of their own.
          _stepFrame = 1;
          return Status::Continue;
        }
        if (_stepFrame == 1) {
          Input::FingerUp(0, at);
          _stepFrame = 2;
          return Status::Continue;
        }
        next();
        continue;
      }
      case K::Drag:
      case K::Pinch: {
        const int moves = FramesFor(s.seconds);
        const bool pinch = s.kind == K::Pinch;
        // The ends are worked out once and kept in _dragFrom and _dragTo, so the path stays fixed
        // even if the nodes move under the finger.
        if (first) {
          _dragFrom = s.from;
          _dragTo = s.to;
          // Covers both ends with the same code. A pinch sets no names, so its points are used as
          // they are.
          for (auto [name, point] : {std::pair{&s.fromNode, &_dragFrom}, std::pair{&s.toNode, &_dragTo}}) {
            if (name->empty()) continue;
            // Only the place matters: a board's empty cells are laid out but not drawn.
            Node* n = FindNode(*name);
            if (!n) return Fail(s, "no node \"" + *name + "\"");
            *point = HeadlessApp::ScreenCenterOf(n);
          }
          Input::FingerDown(0, _dragFrom);
          if (pinch) Input::FingerDown(1, s.from2);
          _stepFrame = 1;
          return Status::Continue;
        }
        // _stepFrame runs from 1 to moves, so t ends at exactly 1. With 15 moves t goes from 1/15
        // to 15/15, and the gesture takes 17 frames with the press and the release.
        if (_stepFrame <= moves) {
          const float t = static_cast<float>(_stepFrame) / static_cast<float>(moves);
          Input::FingerMove(0, Vec2::Lerp(_dragFrom, _dragTo, t));
          if (pinch) Input::FingerMove(1, Vec2::Lerp(s.from2, s.to2, t));
          ++_stepFrame;
          return Status::Continue;
        }
        // The release comes one frame after the last move and at the same point, so lifting the
        // finger adds no movement.
        if (_stepFrame == moves + 1) {
          Input::FingerUp(0, _dragTo);
          if (pinch) Input::FingerUp(1, s.to2);
          ++_stepFrame;
          return Status::Continue;
        }
        next();
        continue;
      }
      case K::Key: {
        if (!first) {
          next();
          continue;
        }
        const platform::Key key = Input::KeyFromName(s.name);
        // The parser accepts any non-empty name, so an unknown key shows up only here; it gets the
        // same code as a malformed script.
        if (key == 0) return Fail(s, "unknown key \"" + s.name + "\"", kScriptMalformed);
        Input::KeyEvent(key, s.flag);
        return Status::Continue;
      }
      case K::Text:
        if (!first) {
          next();
          continue;
        }
        Input::TextEvent(s.text);
        return Status::Continue;
      case K::Mouse:
        if (!first) {
          next();
          continue;
        }
        Input::MouseMove(s.mouse);
        // An event is sent just when the button changes. _mouseLeft outlives the step, so
        // successive steps with the same state are plain moves.
        if (s.flag != _mouseLeft) {
          Input::MouseButtonEvent(0, s.flag, s.mouse);
          _mouseLeft = s.flag;
        }
        return Status::Continue;
      case K::Shot:
        // Needs a drawn frame.
        if (_frames == 0) return Status::Continue;
        // Takes no frame itself, so several shots in a row capture the same one.
        if (!_app.SaveFrame(s.name)) return Fail(s, "can not write " + s.name);
        base::Log::Info("[Script] Screenshot: {0}", s.name);
        next();
        continue;
      case K::Dump: {
        if (_frames == 0) return Status::Continue;
        std::ofstream out(s.name, std::ios::binary);
        out << DumpScenes() << "\n";
        // One test after writing is enough for a failed open too, since a stream that did not open
        // stays in its failed state.
        if (!out) return Fail(s, "can not write " + s.name);
        base::Log::Info("[Script] Dump: {0}", s.name);
        next();
        continue;
      }
      case K::Expect: {
        // Counted from the moment the step is reached, on a clock that does not follow game time.
        if (first) _expectSince = std::chrono::steady_clock::now();
        if (_frames == 0) return Status::Continue;
        std::string failure;
        // Searched anew on each try, so a node created while waiting can still satisfy the step.
        Node* n = FindNode(s.name);
        if (!n) {
          failure = "no node \"" + s.name + "\"";
        } else if (s.expectText) {
          auto* t = n->GetComponent<ui::Text>();
          // A text on the node itself is preferred; the children are searched for cases such as a
          // button whose label is a child.
          if (!t) t = n->GetComponentInChildren<ui::Text>(true);
          if (!t) {
            failure = "node \"" + s.name + "\" has no text";
          } else if (const bool same = t->GetText() == s.text || t->PlainText() == s.text; same == s.expectNot) {
            // Reached when same equals expectNot: "text" fails if neither the raw nor the plain
            // text matches, and "textNot" fails if either does.
            failure = "text of \"" + s.name + "\" is \"" + t->GetText() + "\", expected " +
                      (s.expectNot ? "another than \"" : "\"") + s.text + "\"";
          }
        } else if (n->ActiveInHierarchy() != s.flag) {
          failure = std::string("node \"") + s.name + "\" is " + (n->ActiveInHierarchy() ? "active" : "inactive");
        }
        if (!failure.empty()) {
          const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - _expectSince;
          // With "within": 2 a failed check lets frames run until two seconds have passed, then
          // reports the latest failure. A check that succeeds ends the step at once.
          if (waited.count() < s.seconds) return Status::Continue;
          return Fail(s, failure);
        }
        next();
        continue;
      }
      case K::Console: {
        auto* console = base::Locator<IScriptConsole>::Instance();
        if (!console) return Fail(s, "no console in this run (development builds with --authoring have one)");
        std::string error;
        // Runs in place without taking a frame, so the next step already sees what the line
        // changed.
        if (!console->RunScriptLine(s.text, error)) return Fail(s, error);
        next();
        continue;
      }
      case K::Quit:
        // One more frame lets a window save the screenshots asked for just before.
        if (first && !_app.Config().headless) return Status::Continue;
        // A windowed run would otherwise stay open after its script.
        _app.Quit(kScriptOk);
        // Drops the steps after quit: a further call would find none left and return Done again.
        _index = _steps.size();
        return Status::Done;
    }
  }
  return Status::Done;
}

// Returns the failed step's code, or kScriptOk when the steps run out, quit is requested or the
// limit is reached. A negative maxFrames means no limit.
int ScriptRunner::Run(int maxFrames) {
  _code = kScriptOk;
  while (!_app.QuitRequested()) {
    // Checked before BeforeFrame, so a limit of 3 runs three frames and leaves out the steps due
    // after the third, even those that need no frame.
    if (maxFrames >= 0 && _frames >= maxFrames) break;
    const Status st = BeforeFrame();
    if (st == Status::Failed) return _code;
    if (st == Status::Done) break;
    // Comes after BeforeFrame so that the input just queued is there for this frame. The count is
    // raised afterwards, which lets shot, dump and expect wait for the first finished frame.
    _app.Step();
    ++_frames;
  }
  return _code;
}

// message may be null. Otherwise it receives the reason when reading or parsing fails, and the
// runner's message after a run. An unreadable file and a malformed one share one code, and the log
// or message tells them apart.
int ScriptRunner::RunFile(Application& app, const std::string& path, int maxFrames, std::string* message) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    const std::string m = "Can not read script: " + path;
    base::Log::Error("[Script] {0}", m);
    if (message) *message = m;
    return kScriptMalformed;
  }
  std::stringstream buf;
  buf << in.rdbuf();
  std::vector<ScriptStep> steps;
  ScriptError error;
  if (!ParseScript(buf.str(), steps, error)) {
    const std::string m = "Malformed script line " + std::to_string(error.line) + ": " + error.message;
    base::Log::Error("[Script] {0}", m);
    if (message) *message = m;
    return kScriptMalformed;
  }
  ScriptRunner runner(app, std::move(steps));
  const int code = runner.Run(maxFrames);
  if (message) *message = runner.Message();
  return code;
}

}  // namespace engine
