#pragma once
// Records as compact JSON objects: "$type" ("Game.UserSettingData, Tessel") first, then the record's
// fields in order, then "UpdatedAt" and "Version". Lists of records are arrays of such objects.
#include "records/IDataSerializer.h"

namespace game {

struct JsonSerializerSettings {
  int indent = -1;  // -1: compact
};

class JsonDataSerializer final : public IDataSerializer {
 public:
  JsonDataSerializer() = default;
  explicit JsonDataSerializer(JsonSerializerSettings settings) : _settings(settings) {}

  std::string Serialize(const Data& data) const override;
  std::string SerializeList(const std::vector<const Data*>& list) const override;
  std::unique_ptr<Data> Deserialize(const std::string& text) const override;
  // Throws JsonReadError when the text's "$type" names another class than `cls`.
  std::unique_ptr<Data> Deserialize(const std::string& text, const DataClass& cls) const override;
  std::vector<std::unique_ptr<Data>> DeserializeList(const std::string& text) const override;

  // The object form, for callers that embed records in other JSON (cloud save).
  static Json ToJson(const Data& data);
  // Reads members into an existing record (its constructor values stay for absent ones).
  static void ReadInto(const Json& object, Data& data);
  // The class named by an object's "$type"; throws JsonReadError when it names none.
  static const DataClass& ClassOf(const Json& object);

 private:
  std::string Dump(const Json& json) const;
  JsonSerializerSettings _settings;
};

}  // namespace game
