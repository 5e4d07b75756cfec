/*
 * Reads the popup settings file into a PopupConfig. Load starts from the struct's defaults and
 * lets a table of fields, each tying a key to a member, overwrite them. Numbers carry a range,
 * colours have their own message, and easings go through a custom parser that turns names into
 * enum values.
 */
#include "popups/PopupConfig.h"

#include <string>

#include "data/ConfigFile.h"

namespace game {
namespace {

// Names must match exactly, case included: "OutBack" is found, "outback" is not. On a miss out is
// left untouched, so the value it had before stays.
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

constexpr const char* kBadValue = "[Popup] bad value of {0} in popup settings; keeping {1}";
constexpr const char* kBadColour = "[Popup] bad colour {0} in popup settings";
constexpr const char* kBadEase = "[Popup] unknown easing {0} in popup settings";

ConfigField<PopupConfig> EaseField(const char* key, engine::Ease PopupConfig::*member) {
  // The string test comes first because get<std::string>() throws on another JSON type; a number
  // here gives false instead.
  return ConfigCustom<PopupConfig>(
      key,
      [member](const Json& v, PopupConfig& c) { return v.is_string() && ParseEase(v.get<std::string>(), c.*member); },
      kBadEase);
}

const ConfigFields<PopupConfig>& Fields() {
  using C = PopupConfig;
  // Built on the first call and reused by later loads.
  static const ConfigFields<C> fields = {
      ConfigNumber("transition.durationIn", &C::transitionDurationIn, kBadValue, 0, 5),
      ConfigNumber("transition.durationOut", &C::transitionDurationOut, kBadValue, 0, 5),
      ConfigNumber("transition.scaleFrom", &C::scaleFrom, kBadValue, 0, 4),
      EaseField("transition.easeIn", &C::easeIn),
      EaseField("transition.easeOut", &C::easeOut),
      ConfigNumber("fader.durationIn", &C::faderDurationIn, kBadValue, 0, 5),
      ConfigNumber("fader.durationOut", &C::faderDurationOut, kBadValue, 0, 5),
      ConfigColor("fader.hiddenColor", &C::faderHiddenColor, kBadColour),
      ConfigColor("fader.shownColor", &C::faderShownColor, kBadColour),
      ConfigNumber("fadeScreen.seconds", &C::fadeScreenSeconds, kBadValue, 0, 5),
  };
  return fields;
}

}  // namespace

PopupConfig PopupConfig::Load(const std::filesystem::path& file) {
  PopupConfig config;
  // Without a root no field is applied, and the config goes back with its defaults.
  if (auto root = ConfigFile::Load(file, {"[Popup] no popup settings at {0}; using defaults",
                                          "[Popup] unreadable popup settings {0}; using defaults"}))
    ApplyConfig(*root, Fields(), config);
  return config;
}

}  // namespace game
