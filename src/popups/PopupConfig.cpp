#include "popups/PopupConfig.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "base/Log.h"
#include "data/ColorConverter.h"

namespace game {
namespace {

using nlohmann::json;

bool ParseEase(const std::string& name, engine::Ease& out) {
  static const std::pair<const char*, engine::Ease> kNames[] = {
      {"Linear", engine::Ease::Linear},       {"InSine", engine::Ease::InSine},
      {"OutSine", engine::Ease::OutSine},     {"InOutSine", engine::Ease::InOutSine},
      {"InQuad", engine::Ease::InQuad},       {"OutQuad", engine::Ease::OutQuad},
      {"InOutQuad", engine::Ease::InOutQuad}, {"OutCubic", engine::Ease::OutCubic},
      {"InBack", engine::Ease::InBack},       {"OutBack", engine::Ease::OutBack},
      {"InOutBack", engine::Ease::InOutBack}, {"OutBounce", engine::Ease::OutBounce},
  };
  for (const auto& [n, e] : kNames)
    if (name == n) {
      out = e;
      return true;
    }
  return false;
}

void ReadFloat(const json& obj, const char* key, float& out, float min, float max) {
  auto it = obj.find(key);
  if (it == obj.end()) return;
  if (!it->is_number() || it->get<double>() < min || it->get<double>() > max) {
    base::Log::Warning("[Popup] bad value of {0} in popup settings; keeping {1}", key, out);
    return;
  }
  out = it->get<float>();
}

void ReadColor(const json& obj, const char* key, engine::Color& out) {
  auto it = obj.find(key);
  if (it == obj.end()) return;
  auto c = it->is_string() ? ColorConverter::Parse(it->get<std::string>()) : std::nullopt;
  if (!c) {
    base::Log::Warning("[Popup] bad colour {0} in popup settings", key);
    return;
  }
  out = *c;
}

void ReadEase(const json& obj, const char* key, engine::Ease& out) {
  auto it = obj.find(key);
  if (it == obj.end()) return;
  if (!it->is_string() || !ParseEase(it->get<std::string>(), out))
    base::Log::Warning("[Popup] unknown easing {0} in popup settings", key);
}

}  // namespace

PopupConfig PopupConfig::Load(const std::filesystem::path& file) {
  PopupConfig config;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    base::Log::Warning("[Popup] no popup settings at {0}; using defaults", file.string());
    return config;
  }
  std::stringstream text;
  text << in.rdbuf();
  json root = json::parse(text.str(), nullptr, false);
  if (!root.is_object()) {
    base::Log::Warning("[Popup] unreadable popup settings {0}; using defaults", file.string());
    return config;
  }
  if (auto t = root.find("transition"); t != root.end() && t->is_object()) {
    ReadFloat(*t, "durationIn", config.transitionDurationIn, 0, 5);
    ReadFloat(*t, "durationOut", config.transitionDurationOut, 0, 5);
    ReadFloat(*t, "scaleFrom", config.scaleFrom, 0, 4);
    ReadEase(*t, "easeIn", config.easeIn);
    ReadEase(*t, "easeOut", config.easeOut);
  }
  if (auto f = root.find("fader"); f != root.end() && f->is_object()) {
    ReadFloat(*f, "durationIn", config.faderDurationIn, 0, 5);
    ReadFloat(*f, "durationOut", config.faderDurationOut, 0, 5);
    ReadColor(*f, "hiddenColor", config.faderHiddenColor);
    ReadColor(*f, "shownColor", config.faderShownColor);
  }
  if (auto s = root.find("fadeScreen"); s != root.end() && s->is_object())
    ReadFloat(*s, "seconds", config.fadeScreenSeconds, 0, 5);
  return config;
}

}  // namespace game
