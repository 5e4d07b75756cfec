/*
 * Maps the update offer to its JSON members and turns dotted version texts into lists of numbers,
 * so that 1.10 ranks above 1.9.
 */
#include "records/AppUpdateConfig.h"

#include <charconv>

namespace game {

const ObjectSchema<AppUpdateConfig>& AppUpdateConfig::JsonSchema() {
  static const ObjectSchema<AppUpdateConfig> schema{
      JsonField("version", &AppUpdateConfig::version),
      JsonField("force", &AppUpdateConfig::force),
      JsonField("url", &AppUpdateConfig::url),
  };
  return schema;
}

std::optional<AppVersion> AppVersion::Parse(std::string_view text) {
  AppVersion v;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = text.find('.', start);
    const std::string_view part =
        text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    // Nine digits fit easily in a long long, so from_chars below cannot overflow and its result
    // needs no check. The empty test rejects "1." and "1..2".
    if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string_view::npos)
      return std::nullopt;
    long long value = 0;
    std::from_chars(part.data(), part.data() + part.size(), value);
    v._parts.push_back(value);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (v._parts.size() < 2 || v._parts.size() > 4) return std::nullopt;
  return v;
}

std::strong_ordering AppVersion::operator<=>(const AppVersion& other) const {
  // Parse admits at most four parts. 1.2 against 1.2.0 ties twice, then the third round finds a
  // part only on the right: less.
  for (std::size_t i = 0; i < 4; ++i) {
    const bool mine = i < _parts.size(), theirs = i < other._parts.size();
    if (!mine && !theirs) return std::strong_ordering::equal;
    // An absent component is lower than any present one.
    if (mine != theirs) return mine ? std::strong_ordering::greater : std::strong_ordering::less;
    if (auto c = _parts[i] <=> other._parts[i]; c != 0) return c;
  }
  return std::strong_ordering::equal;
}

}  // namespace game
