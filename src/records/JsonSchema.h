#pragma once
// How record fields become JSON members and back, without reflection: each class lists its fields once
// in an ObjectSchema (name, member pointer, flags) and JsonValue<T> converts one value.
//
// Writing keeps the schema's member order. Reading walks the document's members in their order and
// matches them to fields by name, exactly first and then without regard to case; "$type" and unknown
// members are skipped, absent members keep the value the constructor gave. A list is appended to the
// list already there unless its field is flagged kReplaceList; a map gets its entries set; a nested
// object is read into the object already there. A value of the wrong JSON type raises JsonReadError.
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/JsonDepth.h"

namespace game {

// Ordered both ways: written members keep their order, read members are visited in document order.
using Json = nlohmann::ordered_json;

class JsonReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum JsonFieldFlags : unsigned {
  kJsonNone = 0,
  kReplaceList = 1,    // the JSON list replaces the constructor's list instead of being appended
  kColorHex = 2,       // engine::Color written as "#RRGGBBAA" by the colour converter (data/ColorConverter.h)
  kOmitWhenEmpty = 4,  // an empty list is not written at all, so files without it stay as they were
  kOmitWhenFalse = 8,  // a false flag is not written at all, for the same reason
};

namespace json_detail {
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
const char* TypeName(const Json& v);
[[noreturn]] void WrongType(const char* expected, const Json& v);
// A short view of a value for a message. Foreign values can be megabytes or thousands of levels deep,
// so containers are only counted, never printed.
inline std::string Describe(const Json& v) {
  if (v.is_array()) return "[...] (" + std::to_string(v.size()) + " items)";
  if (v.is_object()) return "{...} (" + std::to_string(v.size()) + " members)";
  if (v.is_string()) {
    const std::string& s = v.get_ref<const std::string&>();
    if (s.size() <= 40) return Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
    return Json(s.substr(0, 40)).dump(-1, ' ', false, Json::error_handler_t::replace) + "...";
  }
  return v.dump();
}
// The shortest decimal text that reads back as the same float, as a double, so 0.3f is written "0.3".
double FloatForJson(float f);
}  // namespace json_detail

template <class T>
struct JsonValue;

// Parses JSON that came from outside the program. Throws JsonReadError when it is not JSON or nests
// deeper than base::kMaxJsonDepth. The library's own messages can quote a whole token (a number of
// 100,000 digits), so they are cut.
inline Json ParseForeignJson(std::string_view text) {
  if (!base::JsonDepthWithin(text)) {
    throw JsonReadError("the JSON nests more than " + std::to_string(base::kMaxJsonDepth) + " levels deep");
  }
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    std::string message = e.what();
    if (message.size() > 160) message = message.substr(0, 160) + "...";
    throw JsonReadError(message);
  }
}

template <class T>
concept JsonObject = requires {
  T::JsonSchema();
};

template <class T>
class ObjectSchema {
 public:
  struct Field {
    std::string name;
    std::function<void(const T&, Json&)> write;
    std::function<void(const Json&, T&)> read;
    unsigned flags = kJsonNone;
  };

  ObjectSchema(std::initializer_list<Field> fields) : _fields(fields) {}
  // For a record whose fields come partly from a table.
  explicit ObjectSchema(std::vector<Field> fields) : _fields(std::move(fields)) {}

  const std::vector<Field>& Fields() const { return _fields; }

  void Write(const T& object, Json& out) const {
    for (const Field& f : _fields) {
      Json value;
      f.write(object, value);
      if ((f.flags & kOmitWhenEmpty) && value.is_array() && value.empty()) continue;
      if ((f.flags & kOmitWhenFalse) && value.is_boolean() && !value.get<bool>()) continue;
      out[f.name] = std::move(value);
    }
  }

  // Reads one member if a field has that name; false when none has.
  bool ReadMember(const std::string& name, const Json& value, T& object) const {
    const Field* field = Find(name);
    if (!field) return false;
    try {
      field->read(value, object);
    } catch (const JsonReadError& e) {
      throw JsonReadError("member '" + field->name + "': " + e.what());
    }
    return true;
  }

  void Read(const Json& in, T& object) const {
    if (!in.is_object()) json_detail::WrongType("an object", in);
    for (auto it = in.begin(); it != in.end(); ++it) {
      if (it.key() == "$type") continue;
      ReadMember(it.key(), it.value(), object);
    }
  }

  const Field* Find(const std::string& name) const {
    for (const Field& f : _fields) {
      if (f.name == name) return &f;
    }
    for (const Field& f : _fields) {
      if (json_detail::EqualsIgnoreCase(f.name, name)) return &f;
    }
    return nullptr;
  }

 private:
  std::vector<Field> _fields;
};

template <class T, class M>
typename ObjectSchema<T>::Field JsonField(std::string name, M T::*member, unsigned flags = kJsonNone) {
  return {std::move(name),
          [member, flags](const T& object, Json& out) { JsonValue<M>::Write(object.*member, out, flags); },
          [member, flags](const Json& in, T& object) { JsonValue<M>::Read(in, object.*member, flags); }, flags};
}

// Reads a whole object of a schema'd type into `target` (defaults kept for absent members).
template <JsonObject T>
void ReadJson(const Json& in, T& target) {
  T::JsonSchema().Read(in, target);
}
template <JsonObject T>
Json WriteJson(const T& value) {
  Json out = Json::object();
  T::JsonSchema().Write(value, out);
  return out;
}

// ---- values -------------------------------------------------------------------------------------

template <>
struct JsonValue<bool> {
  static void Write(bool v, Json& out, unsigned) { out = v; }
  static void Read(const Json& in, bool& v, unsigned) {
    if (!in.is_boolean()) json_detail::WrongType("a boolean", in);
    v = in.get<bool>();
  }
};

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct JsonValue<T> {
  static void Write(T v, Json& out, unsigned) { out = v; }
  static void Read(const Json& in, T& v, unsigned) {
    if (in.is_number_unsigned()) {
      auto u = in.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
        json_detail::WrongType("a smaller integer", in);
      v = static_cast<T>(u);
    } else if (in.is_number_integer()) {
      auto s = in.get<std::int64_t>();
      if (s < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
          (s > 0 && static_cast<std::uint64_t>(s) > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))) {
        json_detail::WrongType("a smaller integer", in);
      }
      v = static_cast<T>(s);
    } else {
      json_detail::WrongType("an integer", in);
    }
  }
};

template <class T>
requires std::is_enum_v<T>
struct JsonValue<T> {
  using U = std::underlying_type_t<T>;
  static void Write(T v, Json& out, unsigned) { out = static_cast<std::int64_t>(v); }
  static void Read(const Json& in, T& v, unsigned flags) {
    std::int32_t raw = 0;
    JsonValue<std::int32_t>::Read(in, raw, flags);
    v = static_cast<T>(raw);
  }
};

template <>
struct JsonValue<float> {
  static void Write(float v, Json& out, unsigned) {
    // JSON has no NaN or infinity; a broken value is not worth losing the record over.
    out = std::isfinite(v) ? json_detail::FloatForJson(v) : 0.0;
  }
  static void Read(const Json& in, float& v, unsigned) {
    if (!in.is_number()) json_detail::WrongType("a number", in);
    v = static_cast<float>(in.get<double>());
  }
};

template <>
struct JsonValue<double> {
  static void Write(double v, Json& out, unsigned) { out = std::isfinite(v) ? v : 0.0; }
  static void Read(const Json& in, double& v, unsigned) {
    if (!in.is_number()) json_detail::WrongType("a number", in);
    v = in.get<double>();
  }
};

template <>
struct JsonValue<std::string> {
  static void Write(const std::string& v, Json& out, unsigned) { out = v; }
  static void Read(const Json& in, std::string& v, unsigned) {
    if (!in.is_string()) json_detail::WrongType("a string", in);
    v = in.get<std::string>();
  }
};

// A string that may be missing: null in JSON.
template <>
struct JsonValue<std::optional<std::string>> {
  static void Write(const std::optional<std::string>& v, Json& out, unsigned) {
    if (v)
      out = *v;
    else
      out = nullptr;
  }
  static void Read(const Json& in, std::optional<std::string>& v, unsigned) {
    if (in.is_null()) {
      v.reset();
    } else if (in.is_string()) {
      v = in.get<std::string>();
    } else {
      json_detail::WrongType("a string", in);
    }
  }
};

template <class E>
struct JsonValue<std::vector<E>> {
  static void Write(const std::vector<E>& list, Json& out, unsigned) {
    out = Json::array();
    for (const E& e : list) {
      Json item;
      JsonValue<E>::Write(e, item, kJsonNone);
      out.push_back(std::move(item));
    }
  }
  static void Read(const Json& in, std::vector<E>& list, unsigned flags) {
    if (in.is_null()) return;  // a missing list keeps what the constructor made
    if (!in.is_array()) json_detail::WrongType("an array", in);
    if (flags & kReplaceList) list.clear();
    for (const Json& item : in) {
      if constexpr (std::is_same_v<E, std::string>) {
        if (item.is_null()) continue;  // a missing id means nothing; keep the rest of the list
      }
      E value{};
      JsonValue<E>::Read(item, value, kJsonNone);
      list.push_back(std::move(value));
    }
  }
};

template <class V>
struct JsonValue<std::map<std::string, V>> {
  static void Write(const std::map<std::string, V>& map, Json& out, unsigned) {
    out = Json::object();
    for (const auto& [key, value] : map) {
      Json item;
      JsonValue<V>::Write(value, item, kJsonNone);
      out[key] = std::move(item);
    }
  }
  static void Read(const Json& in, std::map<std::string, V>& map, unsigned) {
    if (in.is_null()) return;
    if (!in.is_object()) json_detail::WrongType("an object", in);
    for (auto it = in.begin(); it != in.end(); ++it) {
      V value{};
      JsonValue<V>::Read(it.value(), value, kJsonNone);
      map[it.key()] = std::move(value);
    }
  }
};

template <JsonObject T>
struct JsonValue<T> {
  static void Write(const T& v, Json& out, unsigned) { out = WriteJson(v); }
  static void Read(const Json& in, T& v, unsigned) {
    if (in.is_null()) return;  // keep the constructor's object rather than leave a hole
    ReadJson(in, v);
  }
};

// A value received as text (remote configuration) read into a freshly made T, so absent members keep
// T's defaults rather than earlier values. Nothing for a JSON null; throws for malformed text or a
// value of the wrong shape.
template <class T>
std::optional<T> ParseJsonValue(std::string_view text) {
  Json json = ParseForeignJson(text);
  if (json.is_null()) return std::nullopt;
  T value{};
  JsonValue<T>::Read(json, value, kJsonNone);
  return value;
}

}  // namespace game
