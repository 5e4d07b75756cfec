#pragma once
// Designer-set configuration files: read a small file, parse it as a JSON object and apply a table of
// fields to an object that already holds the defaults. Nothing here throws: a missing or unreadable
// file is one logged line and leaves the defaults; a member of the wrong type or out of range is one
// warning and leaves its default; a member that is absent is silently left as it is.
//
//   static const ConfigFields<PopupConfig> kFields = {
//       ConfigNumber("transition.durationIn", &PopupConfig::transitionDurationIn, kBadValue, 0, 5),
//       ConfigColor("fader.shownColor", &PopupConfig::faderShownColor, kBadColour),
//   };
//   if (auto root = ConfigFile::Load(file, {"[Popup] no popup settings at {0}", "[Popup] unreadable {0}"}))
//     ApplyConfig(*root, kFields, config);
#include <cmath>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/JsonDepth.h"
#include "base/Log.h"
#include "data/ColorConverter.h"
#include "records/JsonSchema.h"

namespace game {

// What a loader says when the whole file is no use; "{0}" is the path.
struct ConfigFileMessages {
  std::string_view missing;     // no such file, or it can not be opened
  std::string_view unreadable;  // too large, not JSON or not a JSON object
  base::LogLevel level = base::LogLevel::Warning;
};

class ConfigFile {
 public:
  // Configuration and level tables are a few kilobytes; anything this big is the wrong file.
  static constexpr std::size_t kMaxBytes = 4u << 20;

  enum class Status { Ok, Missing, TooLarge };
  struct Text {
    Status status = Status::Missing;
    std::string text;  // UTF-8 without a leading byte-order mark
  };
  static Text Read(const std::filesystem::path& file, std::size_t maxBytes = kMaxBytes);
  // The text, or nothing when the file is missing or too large.
  static std::optional<std::string> ReadText(const std::filesystem::path& file, std::size_t maxBytes = kMaxBytes);

  // The text as a JSON object; nothing for anything else (including malformed text and text nested
  // deeper than base::kMaxJsonDepth).
  template <class J = Json>
  static std::optional<J> ParseObject(std::string_view text) {
    if (!base::JsonDepthWithin(text)) return std::nullopt;
    J root = J::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return std::nullopt;
    return root;
  }

  // The file as a JSON object, or nothing after logging the matching message.
  template <class J = Json>
  static std::optional<J> Load(const std::filesystem::path& file, const ConfigFileMessages& messages) {
    Text read = Read(file);
    if (read.status == Status::Missing) {
      Report(messages.level, messages.missing, file);
      return std::nullopt;
    }
    std::optional<J> root = read.status == Status::Ok ? ParseObject<J>(read.text) : std::nullopt;
    if (!root) Report(messages.level, messages.unreadable, file);
    return root;
  }

 private:
  static void Report(base::LogLevel level, std::string_view format, const std::filesystem::path& file);
};

// One member of a configuration object. `key` names a member of the root object, or of a nested
// object with "outer.inner" (skipped without a word when the outer member is missing or not an
// object). `read` applies the value and answers false when it is unusable; the warning is then
// logged with "{0}" the key and "{1}" what `kept` shows of the target (the value kept, unless the
// field says otherwise). An empty warning means `read` logs for itself.
template <class T>
struct ConfigField {
  std::string key;
  std::function<bool(const Json& value, T& target)> read;
  std::string warning;
  std::function<std::string(const T& target)> kept;
};

template <class T>
using ConfigFields = std::vector<ConfigField<T>>;

namespace config_detail {
const Json* FindPath(const Json& root, std::string_view path);

template <class M>
std::function<std::string(const M&)> Shown() {
  if constexpr (requires(const M& m) { base::ToLogString(m); }) {
    return [](const M& m) { return base::ToLogString(m); };
  } else if constexpr (std::is_same_v<M, engine::Color>) {
    return [](const M& m) { return ColorConverter::ToHex(m); };
  } else {
    return {};
  }
}

template <class T, class M>
std::function<std::string(const T&)> KeptOf(M T::*member) {
  auto shown = Shown<M>();
  if (!shown) return {};
  return [member, shown](const T& target) { return shown(target.*member); };
}
}  // namespace config_detail

template <class T>
void ApplyConfig(const Json& root, const ConfigFields<T>& fields, T& target) {
  for (const ConfigField<T>& field : fields) {
    const Json* value = config_detail::FindPath(root, field.key);
    if (!value) continue;
    bool ok = false;
    try {
      ok = field.read(*value, target);
    } catch (const std::exception&) {
      ok = false;  // a converter's wrong-type failure: reported like any other bad value
    }
    if (ok || field.warning.empty()) continue;
    base::Log::Warning(field.warning, field.key, field.kept ? field.kept(target) : std::string());
  }
}

// A member read by its JSON value converter (the record field tables' JsonValue<M>), then checked.
template <class T, class M>
ConfigField<T> ConfigValue(std::string key, M T::*member, std::string warning,
                           std::function<bool(const M&)> valid = {}) {
  return {std::move(key),
          [member, valid](const Json& value, T& target) {
            M read = target.*member;
            JsonValue<M>::Read(value, read, kJsonNone);
            if (valid && !valid(read)) return false;
            target.*member = std::move(read);
            return true;
          },
          std::move(warning), config_detail::KeptOf(member)};
}

// A finite number from `min` to `max`.
template <class T, class M>
requires std::is_floating_point_v<M> ConfigField<T> ConfigNumber(std::string key, M T::*member, std::string warning,
                                                                 double min = -HUGE_VAL, double max = HUGE_VAL) {
  return {std::move(key),
          [member, min, max](const Json& value, T& target) {
            if (!value.is_number()) return false;
            const double v = value.get<double>();
            if (!std::isfinite(v) || v < min || v > max) return false;
            target.*member = static_cast<M>(v);
            return true;
          },
          std::move(warning), config_detail::KeptOf(member)};
}

// A colour written as HTML hex text.
template <class T>
ConfigField<T> ConfigColor(std::string key, engine::Color T::*member, std::string warning) {
  return {std::move(key),
          [member](const Json& value, T& target) {
            if (!value.is_string()) return false;
            auto color = ColorConverter::Parse(value.get_ref<const std::string&>());
            if (!color) return false;
            target.*member = *color;
            return true;
          },
          std::move(warning), config_detail::KeptOf(member)};
}

// Anything else: `read` decides, and may log for itself (then give no warning). `shown` gives the
// warning's "{1}".
template <class T>
ConfigField<T> ConfigCustom(std::string key, std::function<bool(const Json&, T&)> read, std::string warning = {},
                            std::function<std::string(const T&)> shown = {}) {
  return {std::move(key), std::move(read), std::move(warning), std::move(shown)};
}

}  // namespace game
