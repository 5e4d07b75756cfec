/*
 * Turns records into JSON text and back, choosing the class to build from the "$type" member.
 * Writing goes through ToJson and then Dump. Reading tests for blank text, parses, checks the
 * shape, finds the class, creates an empty record and fills it with ReadInto. Blank text and a
 * JSON null mean "no record" and give a null pointer or an empty list, while malformed text, a
 * wrong shape or an unknown class throws JsonReadError.
 */
#include "records/JsonDataSerializer.h"

namespace game {
namespace {

bool Blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

std::string Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

}  // namespace

Json JsonDataSerializer::ToJson(const Data& data) {
  // The JSON type keeps insertion order, so the order of these assignments is the order in the
  // text.
  Json out = Json::object();
  out["$type"] = data.Class().TypeTag();
  data.WriteFields(out);
  out["UpdatedAt"] = data.UpdatedAt;
  out["Version"] = data.Version;
  return out;
}

// A throw part way leaves the members read so far changed in the record. The Deserialize functions
// read into a new record, which is then discarded, so their callers never get a half-read one.
void JsonDataSerializer::ReadInto(const Json& object, Data& data) {
  if (!object.is_object()) json_detail::WrongType("a record object", object);
  for (auto it = object.begin(); it != object.end(); ++it) {
    const std::string& name = it.key();
    if (name == "$type") continue;
    // The record's own fields get the first chance at a name. UpdatedAt and Version are tried
    // after them, and a name nobody knows is passed over silently.
    if (data.ReadField(name, it.value())) continue;
    try {
      if (json_detail::EqualsIgnoreCase(name, "UpdatedAt")) {
        JsonValue<std::int64_t>::Read(it.value(), data.UpdatedAt, kJsonNone);
      } else if (json_detail::EqualsIgnoreCase(name, "Version")) {
        JsonValue<std::int32_t>::Read(it.value(), data.Version, kJsonNone);
      }
    } catch (const JsonReadError& e) {
      throw JsonReadError("member '" + name + "': " + e.what());
    }
  }
}

// For "Game.UserSettingData, Tessel, Extra" the name is "Game.UserSettingData" and the module
// "Tessel"; the rest is ignored. Both parts are compared with their case.
const DataClass& JsonDataSerializer::ClassOf(const Json& object) {
  auto it = object.find("$type");
  if (it == object.end()) throw JsonReadError("the record has no \"$type\"");
  if (!it->is_string()) throw JsonReadError("\"$type\" is not a string");
  const std::string tag = it->get<std::string>();
  // "Name, Module" (a longer assembly-style tag may follow the module).
  size_t comma = tag.find(',');
  // Without a comma the position is npos, so the whole tag becomes the name and the module stays
  // empty.
  std::string name = Trim(std::string_view(tag).substr(0, comma));
  std::string module;
  if (comma != std::string::npos) {
    std::string_view rest = std::string_view(tag).substr(comma + 1);
    module = Trim(rest.substr(0, rest.find(',')));
  }
  const DataClass* cls = module == kDataModuleName ? DataClasses::Find(name) : nullptr;
  if (!cls) {
    // The tag is foreign text of any length, so the message quotes at most 80 bytes of it.
    const std::string shown = tag.size() > 80 ? tag.substr(0, 80) + "..." : tag;
    throw JsonReadError("\"$type\" names no record class: '" + shown + "'");
  }
  return *cls;
}

std::string JsonDataSerializer::Dump(const Json& json) const {
  // Strings we hold came from valid UTF-8; replace rather than throw if one did not.
  return json.dump(_settings.indent, ' ', false, Json::error_handler_t::replace);
}

std::string JsonDataSerializer::Serialize(const Data& data) const { return Dump(ToJson(data)); }

std::string JsonDataSerializer::SerializeList(const std::vector<const Data*>& list) const {
  Json out = Json::array();
  for (const Data* data : list) {
    // A null pointer keeps its place as a JSON null, but DeserializeList skips nulls: a list of a
    // record, null and a record is written with three items and reads back as two.
    if (data)
      out.push_back(ToJson(*data));
    else
      out.push_back(nullptr);
  }
  return Dump(out);
}

std::unique_ptr<Data> JsonDataSerializer::Deserialize(const std::string& text) const {
  // Tested before parsing, because the parser throws on text that holds no value.
  if (Blank(text)) return nullptr;
  Json json = ParseForeignJson(text);
  if (json.is_null()) return nullptr;
  if (!json.is_object()) json_detail::WrongType("a record object", json);
  std::unique_ptr<Data> data = ClassOf(json).create();
  ReadInto(json, *data);
  return data;
}

std::unique_ptr<Data> JsonDataSerializer::Deserialize(const std::string& text, const DataClass& cls) const {
  if (Blank(text)) return nullptr;
  Json json = ParseForeignJson(text);
  if (json.is_null()) return nullptr;
  if (!json.is_object()) json_detail::WrongType("a record object", json);
  // A record of another class in this class's place would replace that class's record.
  if (json.contains("$type")) {
    const DataClass& named = ClassOf(json);
    // Classes are compared by address, so `cls` must be the very object DataClasses::Find returns,
    // not a copy. Text without a "$type" is accepted as `cls`.
    if (&named != &cls) {
      throw JsonReadError("\"$type\" names " + named.fullName + ", not " + cls.fullName);
    }
  }
  std::unique_ptr<Data> data = cls.create();
  ReadInto(json, *data);
  return data;
}

std::vector<std::unique_ptr<Data>> JsonDataSerializer::DeserializeList(const std::string& text) const {
  std::vector<std::unique_ptr<Data>> out;
  if (Blank(text)) return out;
  Json json = ParseForeignJson(text);
  if (json.is_null()) return out;
  if (!json.is_array()) json_detail::WrongType("an array of records", json);
  for (const Json& item : json) {
    if (item.is_null()) continue;
    if (!item.is_object()) json_detail::WrongType("a record object", item);
    // One bad item throws and the records already built are freed with `out`; the caller gets the
    // whole list or none of it.
    std::unique_ptr<Data> data = ClassOf(item).create();
    ReadInto(item, *data);
    out.push_back(std::move(data));
  }
  return out;
}

}  // namespace game
