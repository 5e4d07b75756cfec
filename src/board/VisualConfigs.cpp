/*
 * Builds a VisualConfigs from JSON and picks clue typography by board height. FromJson and Load
 * differ only in how they get the parsed root object; both pass it to FromObject, which starts
 * from the member defaults, applies the field table and then forces a few numbers into usable
 * ranges. The hint list is the one structured field, and its entries are checked one by one as
 * they are appended. Lookups read that list: GetHintConfig wants an exact height, and
 * FallbackHintConfig is there for when it returns null.
 */
#include "board/VisualConfigs.h"

#include <algorithm>
#include <cmath>
#include "base/Log.h"
#include "data/ConfigFile.h"

namespace game {

namespace {

constexpr const char* kBadValue = "[VisualConfigs] Bad value of {0}, default kept";

// A pair of numbers, as [x, y] or {"x": .., "y": ..}.
bool ReadVec(const Json& v, engine::Vec2& out) {
  // The array form needs exactly two numbers, while the object form tolerates extra keys. Both
  // check before writing, so out keeps its old value whenever the result is false.
  if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()) {
    out = {v[0].get<float>(), v[1].get<float>()};
    return true;
  }
  if (v.is_object() && v.contains("x") && v.contains("y") && v["x"].is_number() && v["y"].is_number()) {
    out = {v["x"].get<float>(), v["y"].get<float>()};
    return true;
  }
  return false;
}

std::optional<HintUIConfig> ReadHintConfig(const Json& v) {
  if (!v.is_object()) return std::nullopt;
  // A missing key and a value that is not a number look the same to the callers below: required
  // keys reject the entry, optional ones fall back to 0.
  auto num = [&](const char* key) -> std::optional<double> {
    auto it = v.find(key);
    if (it == v.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
  };
  auto size = num("size"), font = num("fontSize");
  // Size and font are tested before the casts cut off fractions, so 0.9 is rejected and 1.9
  // becomes 1. An accepted entry therefore has both at 1 or more.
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

// Scans in list order, so the first of two entries with equal size wins. The pointer refers into
// hintFontConfigs and dangles once that vector is changed or its owner destroyed.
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
  // One pass finds both neighbours, so the list needs no sorting. Both tests include equality, so
  // an entry of exactly this size becomes below and above at once; the strict comparisons between
  // entries keep the first of any duplicates.
  for (const auto& c : hintFontConfigs) {
    if (c.size <= size && (!below || c.size > below->size)) below = &c;
    if (c.size >= size && (!above || c.size < above->size)) above = &c;
  }
  // With an empty list everything follows from the cell height. For 20 rows a cell is 39.5, which
  // gives font 28, hSpace 5 and hintSpace 2.37. A size of 0 or less counts as 1, which keeps the
  // division valid.
  if (!below && !above) {
    const float cell = 790.0f / static_cast<float>(std::max(size, 1));
    out.fontSize = std::clamp(static_cast<int>(cell * 0.72f), 12, 72);
    out.vSpace = 0;
    out.hSpace = std::max(2, out.fontSize / 5);
    out.hintSpace = std::clamp(cell * 0.06f, 1.0f, 4.0f);
    return out;
  }
  // Past either end of the list the one neighbour serves as both, so sizes out there copy the
  // nearest entry instead of extrapolating to ever larger or negative fonts.
  if (!below) below = above;
  if (!above) above = below;
  // Equal sizes would make this 0 / 0, hence the separate case. With fonts 40 at size 10 and 30 at
  // size 20, size 15 gives t = 0.5 and font 35.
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

namespace {

const ConfigFields<VisualConfigs>& Fields() {
  using C = VisualConfigs;
  auto number = [](const char* key, float C::*member) { return ConfigNumber(key, member, kBadValue); };
  auto color = [](const char* key, engine::Color C::*member) { return ConfigColor(key, member, kBadValue); };
  // The member pointer is captured by value because the reader stays in the static table after
  // this local helper is gone.
  auto vec = [](const char* key, engine::Vec2 C::*member) {
    return ConfigCustom<C>(
        key, [member](const Json& v, C& c) { return ReadVec(v, c.*member); }, kBadValue);
  };
  auto text = [](const char* key, std::string C::*member) { return ConfigValue(key, member, kBadValue); };
  // Built on the first call and reused by later loads. A new member can be set from JSON only once
  // it has a row here.
  static const ConfigFields<C> fields = {
      number("minHorizontalHintWidth", &C::minHorizontalHintWidth),
      number("minVerticalHintHeight", &C::minVerticalHintHeight),
      color("hintColorNormal", &C::hintColorNormal),
      color("hintColorSelected", &C::hintColorSelected),
      color("hintColorDisabled", &C::hintColorDisabled),
      color("hintColorWrong", &C::hintColorWrong),
      color("hintNumberColorNormal", &C::hintNumberColorNormal),
      color("hintBigNumberColorNormal", &C::hintBigNumberColorNormal),
      color("hintNumberColorDisabled", &C::hintNumberColorDisabled),
      color("hintNumberColorDisabledHighlight", &C::hintNumberColorDisabledHighlight),
      number("maxBoardSizeX", &C::maxBoardSizeX),
      number("maxBoardSizeY", &C::maxBoardSizeY),
      number("smallLineSize", &C::smallLineSize),
      color("smallLineColor", &C::smallLineColor),
      number("bigLineSize", &C::bigLineSize),
      number("boderLineSize", &C::boderLineSize),
      color("bigLineColor", &C::bigLineColor),
      number("boardOffsetRight", &C::boardOffsetRight),
      number("gameUIOffset", &C::gameUIOffset),
      number("minGameUIHeight", &C::minGameUIHeight),
      number("landscapeGameUIWidth", &C::landscapeGameUIWidth),
      number("minHintFontSize", &C::minHintFontSize),
      vec("zoomTextHorizontalOffset", &C::zoomTextHorizontalOffset),
      vec("zoomTextVerticalOffset", &C::zoomTextVerticalOffset),
      number("resultBoardCellOffset", &C::resultBoardCellOffset),
      number("resultBoardUIOffsetWidth", &C::resultBoardUIOffsetWidth),
      number("resultBoardUIOffsetTop", &C::resultBoardUIOffsetTop),
      number("resultUIOffsetTop", &C::resultUIOffsetTop),
      text("sprWrong", &C::sprWrong),
      text("sprMark", &C::sprMark),
      text("sprFill", &C::sprFill),
      text("sprFillNormal", &C::sprFillNormal),
      text("sprFillSelected", &C::sprFillSelected),
      text("sprMarkNormal", &C::sprMarkNormal),
      text("sprMarkSelected", &C::sprMarkSelected),
      number("indicatorAppearTime", &C::indicatorAppearTime),
      number("indicatorPulseTime", &C::indicatorPulseTime),
      number("indicatorPulseScale", &C::indicatorPulseScale),
      ConfigCustom<C>(
          "hintFontConfigs",
          [](const Json& list, C& c) {
            // Only a value that is not an array fails as a whole. A bad element is logged with its
            // index and skipped, so the good ones around it still count. Entries are appended to
            // the list, which starts empty in FromObject.
            if (!list.is_array()) return false;
            for (std::size_t i = 0; i < list.size(); ++i) {
              if (auto h = ReadHintConfig(list[i]))
                c.hintFontConfigs.push_back(*h);
              else
                base::Log::Warning("[VisualConfigs] hintFontConfigs[{0}] is not a usable entry, skipped", i);
            }
            return true;
          },
          kBadValue),
  };
  return fields;
}

VisualConfigs FromObject(const Json& root) {
  VisualConfigs c;
  ApplyConfig(root, Fields(), c);
  // A zero or negative size would divide the board by nothing.
  if (!(c.maxBoardSizeX > 0)) c.maxBoardSizeX = VisualConfigs{}.maxBoardSizeX;
  // Written as a negated comparison so that NaN, for which every comparison is false, is replaced
  // as well.
  if (!(c.maxBoardSizeY > 0)) c.maxBoardSizeY = VisualConfigs{}.maxBoardSizeY;
  if (!(c.landscapeGameUIWidth > 0)) c.landscapeGameUIWidth = VisualConfigs{}.landscapeGameUIWidth;
  // Numbers below this are not worth showing and above it no board would fit.
  c.minHintFontSize = std::clamp(c.minHintFontSize, 6.0f, 120.0f);
  // VisualHelper subtracts this from the space under a wide portrait board, so a negative value
  // would let the board grow into room that is not there.
  c.minGameUIHeight = std::max(c.minGameUIHeight, 0.0f);
  return c;
}

}  // namespace

VisualConfigs VisualConfigs::FromJson(std::string_view text) {
  auto root = ConfigFile::ParseObject(text);
  if (!root) {
    base::Log::Error("[VisualConfigs] Not a JSON object; using defaults");
    return VisualConfigs{};
  }
  return FromObject(*root);
}

VisualConfigs VisualConfigs::Load(const std::filesystem::path& file) {
  // The messages and their level are handed to the loader, so nothing is logged here when it
  // returns no object.
  auto root =
      ConfigFile::Load(file, {"[VisualConfigs] Can not read {0}; using defaults",
                              "[VisualConfigs] {0} is not a JSON object; using defaults", base::LogLevel::Error});
  return root ? FromObject(*root) : VisualConfigs{};
}

}  // namespace game
