#include "board/VisualConfigs.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "base/Log.h"
#include "data/ColorConverter.h"

namespace game {

namespace {

using nlohmann::json;

class Reader {
 public:
  explicit Reader(const json& obj) : _obj(obj) {}

  void Float(const char* key, float& out) {
    const json* v = Find(key);
    if (!v) return;
    if (v->is_number() && std::isfinite(v->get<double>())) out = v->get<float>();
    else Bad(key);
  }
  void Color(const char* key, engine::Color& out) {
    const json* v = Find(key);
    if (!v) return;
    if (v->is_string()) {
      if (auto c = ColorConverter::Parse(v->get<std::string>())) {
        out = *c;
        return;
      }
    }
    Bad(key);
  }
  void Vec(const char* key, engine::Vec2& out) {
    const json* v = Find(key);
    if (!v) return;
    if (v->is_array() && v->size() == 2 && (*v)[0].is_number() && (*v)[1].is_number()) {
      out = {(*v)[0].get<float>(), (*v)[1].get<float>()};
    } else if (v->is_object() && v->contains("x") && v->contains("y") && (*v)["x"].is_number() &&
               (*v)["y"].is_number()) {
      out = {(*v)["x"].get<float>(), (*v)["y"].get<float>()};
    } else {
      Bad(key);
    }
  }
  void String(const char* key, std::string& out) {
    const json* v = Find(key);
    if (!v) return;
    if (v->is_string()) out = v->get<std::string>();
    else Bad(key);
  }
  const json* Find(const char* key) const {
    auto it = _obj.find(key);
    return it == _obj.end() ? nullptr : &*it;
  }
  static void Bad(const char* key) { base::Log::Warning("[VisualConfigs] Bad value of {0}, default kept", key); }

 private:
  const json& _obj;
};

std::optional<HintUIConfig> ReadHintConfig(const json& v) {
  if (!v.is_object()) return std::nullopt;
  auto num = [&](const char* key) -> std::optional<double> {
    auto it = v.find(key);
    if (it == v.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
  };
  auto size = num("size"), font = num("fontSize");
  if (!size || !font || *size < 1 || *font < 1) return std::nullopt;
  HintUIConfig c;
  c.size = static_cast<int>(*size);
  c.fontSize = static_cast<int>(*font);
  c.vSpace = static_cast<int>(num("vSpace").value_or(0));
  c.hSpace = static_cast<int>(num("hSpace").value_or(0));
  c.hintSpace = static_cast<float>(std::max(0.0, num("hintSpace").value_or(0)));
  return c;
}

}  // namespace

const HintUIConfig* VisualConfigs::GetHintConfig(int size) const {
  for (const auto& c : hintFontConfigs) {
    if (c.size == size) return &c;
  }
  return nullptr;
}

HintUIConfig VisualConfigs::FallbackHintConfig(int size) const {
  HintUIConfig out;
  out.size = size;
  // Nearest entries below and above; with none, a scale that reads well on the 790-unit board.
  const HintUIConfig* below = nullptr;
  const HintUIConfig* above = nullptr;
  for (const auto& c : hintFontConfigs) {
    if (c.size <= size && (!below || c.size > below->size)) below = &c;
    if (c.size >= size && (!above || c.size < above->size)) above = &c;
  }
  if (!below && !above) {
    const float cell = 790.0f / static_cast<float>(std::max(size, 1));
    out.fontSize = std::clamp(static_cast<int>(cell * 0.72f), 12, 72);
    out.vSpace = 0;
    out.hSpace = std::max(2, out.fontSize / 5);
    out.hintSpace = std::clamp(cell * 0.06f, 1.0f, 4.0f);
    return out;
  }
  if (!below) below = above;
  if (!above) above = below;
  const float t = above->size == below->size
                      ? 0.0f
                      : static_cast<float>(size - below->size) / static_cast<float>(above->size - below->size);
  auto mix = [t](float a, float b) { return a + (b - a) * t; };
  out.fontSize = static_cast<int>(std::lround(mix(below->fontSize, above->fontSize)));
  out.vSpace = static_cast<int>(std::lround(mix(below->vSpace, above->vSpace)));
  out.hSpace = static_cast<int>(std::lround(mix(below->hSpace, above->hSpace)));
  out.hintSpace = mix(below->hintSpace, above->hintSpace);
  return out;
}

VisualConfigs VisualConfigs::FromJson(std::string_view text) {
  VisualConfigs c;
  json root = json::parse(text, nullptr, false);
  if (!root.is_object()) {
    base::Log::Error("[VisualConfigs] Not a JSON object; using defaults");
    return c;
  }
  Reader r(root);
  r.Float("minHorizontalHintWidth", c.minHorizontalHintWidth);
  r.Float("minVerticalHintHeight", c.minVerticalHintHeight);
  r.Color("hintColorNormal", c.hintColorNormal);
  r.Color("hintColorSelected", c.hintColorSelected);
  r.Color("hintColorDisabled", c.hintColorDisabled);
  r.Color("hintColorWrong", c.hintColorWrong);
  r.Color("hintNumberColorNormal", c.hintNumberColorNormal);
  r.Color("hintBigNumberColorNormal", c.hintBigNumberColorNormal);
  r.Color("hintNumberColorDisabled", c.hintNumberColorDisabled);
  r.Color("hintNumberColorDisabledHighlight", c.hintNumberColorDisabledHighlight);
  r.Float("maxBoardSizeX", c.maxBoardSizeX);
  r.Float("maxBoardSizeY", c.maxBoardSizeY);
  r.Float("smallLineSize", c.smallLineSize);
  r.Color("smallLineColor", c.smallLineColor);
  r.Float("bigLineSize", c.bigLineSize);
  r.Float("boderLineSize", c.boderLineSize);
  r.Color("bigLineColor", c.bigLineColor);
  r.Float("boardOffsetRight", c.boardOffsetRight);
  r.Float("gameUIOffset", c.gameUIOffset);
  r.Vec("zoomTextHorizontalOffset", c.zoomTextHorizontalOffset);
  r.Vec("zoomTextVerticalOffset", c.zoomTextVerticalOffset);
  r.Float("resultBoardCellOffset", c.resultBoardCellOffset);
  r.Float("resultBoardUIOffsetWidth", c.resultBoardUIOffsetWidth);
  r.Float("resultBoardUIOffsetTop", c.resultBoardUIOffsetTop);
  r.Float("resultUIOffsetTop", c.resultUIOffsetTop);
  r.String("sprWrong", c.sprWrong);
  r.String("sprMark", c.sprMark);
  r.String("sprFill", c.sprFill);
  r.String("sprFillNormal", c.sprFillNormal);
  r.String("sprFillSelected", c.sprFillSelected);
  r.String("sprMarkNormal", c.sprMarkNormal);
  r.String("sprMarkSelected", c.sprMarkSelected);
  r.Float("indicatorAppearTime", c.indicatorAppearTime);
  r.Float("indicatorPulseTime", c.indicatorPulseTime);
  r.Float("indicatorPulseScale", c.indicatorPulseScale);
  if (const json* list = r.Find("hintFontConfigs")) {
    if (!list->is_array()) {
      Reader::Bad("hintFontConfigs");
    } else {
      for (std::size_t i = 0; i < list->size(); ++i) {
        if (auto h = ReadHintConfig((*list)[i])) c.hintFontConfigs.push_back(*h);
        else base::Log::Warning("[VisualConfigs] hintFontConfigs[{0}] is not a usable entry, skipped", i);
      }
    }
  }
  // A zero or negative size would divide the board by nothing.
  if (!(c.maxBoardSizeX > 0)) c.maxBoardSizeX = VisualConfigs{}.maxBoardSizeX;
  if (!(c.maxBoardSizeY > 0)) c.maxBoardSizeY = VisualConfigs{}.maxBoardSizeY;
  return c;
}

VisualConfigs VisualConfigs::Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    base::Log::Error("[VisualConfigs] Can not read {0}; using defaults", file.string());
    return VisualConfigs{};
  }
  std::ostringstream text;
  text << in.rdbuf();
  return FromJson(text.str());
}

}  // namespace game
