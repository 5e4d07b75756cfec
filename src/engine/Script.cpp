#include "engine/Script.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace engine {

namespace {
using nlohmann::json;

struct Bad {
  std::string message;
};

double Number(const json& j, const char* what) {
  if (!j.is_number()) throw Bad{std::string(what) + " must be a number"};
  const double v = j.get<double>();
  if (!std::isfinite(v)) throw Bad{std::string(what) + " must be finite"};
  return v;
}

double NonNegative(const json& j, const char* what) {
  const double v = Number(j, what);
  if (v < 0) throw Bad{std::string(what) + " must not be negative"};
  return v;
}

Vec2 Point(const json& j, const char* what) {
  if (!j.is_array() || j.size() != 2) throw Bad{std::string(what) + " must be [x, y]"};
  return {static_cast<float>(Number(j[0], what)), static_cast<float>(Number(j[1], what))};
}

const json& Member(const json& obj, const char* key, const char* what) {
  if (!obj.is_object() || !obj.contains(key)) throw Bad{std::string(what) + " needs \"" + key + "\""};
  return obj.at(key);
}

void OnlyKeys(const json& obj, std::initializer_list<const char*> keys, const char* what) {
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    bool known = false;
    for (const char* k : keys) known = known || it.key() == k;
    if (!known) throw Bad{std::string("unknown member \"") + it.key() + "\" in " + what};
  }
}

std::string String(const json& j, const char* what) {
  if (!j.is_string() || j.get_ref<const std::string&>().empty()) throw Bad{std::string(what) + " must be a non-empty string"};
  return j.get<std::string>();
}

bool Bool(const json& j, const char* what) {
  if (!j.is_boolean()) throw Bad{std::string(what) + " must be true or false"};
  return j.get<bool>();
}

ScriptTouchPhase Phase(const json& j) {
  const std::string p = String(j, "phase");
  if (p == "began") return ScriptTouchPhase::Began;
  if (p == "moved") return ScriptTouchPhase::Moved;
  if (p == "stationary") return ScriptTouchPhase::Stationary;
  if (p == "ended") return ScriptTouchPhase::Ended;
  if (p == "canceled" || p == "cancelled") return ScriptTouchPhase::Canceled;
  throw Bad{"unknown touch phase \"" + p + "\""};
}

ScriptStep ParseStep(const json& j) {
  if (!j.is_object() || j.size() != 1) {
    // "key" steps carry "down" beside them, "mouse" nothing else.
    if (!(j.is_object() && j.size() == 2 && j.contains("key") && j.contains("down"))) {
      throw Bad{"a step is an object with exactly one action"};
    }
  }
  ScriptStep s;
  const auto& [key, v] = *j.items().begin();
  if (j.contains("key")) {
    s.kind = ScriptStep::Kind::Key;
    s.name = String(j.at("key"), "key");
    s.flag = j.contains("down") ? Bool(j.at("down"), "down") : true;
  } else if (key == "frames") {
    s.kind = ScriptStep::Kind::Frames;
    if (!v.is_number_integer() || v.get<std::int64_t>() < 0 || v.get<std::int64_t>() > 100000000) {
      throw Bad{"frames must be a whole number from 0"};
    }
    s.frames = v.get<int>();
  } else if (key == "wait") {
    s.kind = ScriptStep::Kind::Wait;
    s.seconds = NonNegative(v, "wait");
  } else if (key == "touch") {
    s.kind = ScriptStep::Kind::Touch;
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
    s.from = Point(Member(v, "from", "drag"), "drag from");
    s.to = Point(Member(v, "to", "drag"), "drag to");
    s.seconds = v.contains("seconds") ? NonNegative(v.at("seconds"), "seconds") : 0.25;
  } else if (key == "pinch") {
    s.kind = ScriptStep::Kind::Pinch;
    OnlyKeys(v, {"from", "to", "seconds"}, "pinch");
    const json& f = Member(v, "from", "pinch");
    const json& t = Member(v, "to", "pinch");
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
    s.flag = v.contains("left") ? Bool(v.at("left"), "left") : false;
  } else if (key == "shot") {
    s.kind = ScriptStep::Kind::Shot;
    s.name = String(v, "shot");
  } else if (key == "dump") {
    s.kind = ScriptStep::Kind::Dump;
    s.name = String(v, "dump");
  } else if (key == "expect") {
    s.kind = ScriptStep::Kind::Expect;
    OnlyKeys(v, {"node", "text", "active"}, "expect");
    s.name = String(Member(v, "node", "expect"), "expect node");
    const bool hasText = v.contains("text"), hasActive = v.contains("active");
    if (hasText == hasActive) throw Bad{"expect needs either \"text\" or \"active\""};
    s.expectText = hasText;
    if (hasText) {
      if (!v.at("text").is_string()) throw Bad{"expect text must be a string"};
      s.text = v.at("text").get<std::string>();
    } else {
      s.flag = Bool(v.at("active"), "expect active");
    }
  } else if (key == "quit") {
    s.kind = ScriptStep::Kind::Quit;
    if (!Bool(v, "quit")) throw Bad{"quit must be true"};
  } else {
    throw Bad{"unknown step \"" + key + "\""};
  }
  return s;
}
}  // namespace

bool ParseScript(std::string_view text, std::vector<ScriptStep>& steps, ScriptError& error) {
  steps.clear();
  int lineNo = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) {
      if (end == text.size()) break;
      continue;
    }
    try {
      const json j = json::parse(line);
      ScriptStep step = ParseStep(j);
      step.line = lineNo;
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
