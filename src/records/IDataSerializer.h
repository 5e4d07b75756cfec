#pragma once
// Turns records into text and back. Deserialize without a class takes it from the text's "$type".
#include <memory>
#include <string>
#include <vector>

#include "records/Data.h"

namespace game {

class IDataSerializer {
 public:
  virtual ~IDataSerializer() = default;
  virtual std::string Serialize(const Data& data) const = 0;
  virtual std::string SerializeList(const std::vector<const Data*>& list) const = 0;
  // Null for an empty text or a JSON null; throws for anything else that is not a record.
  virtual std::unique_ptr<Data> Deserialize(const std::string& text) const = 0;
  virtual std::unique_ptr<Data> Deserialize(const std::string& text, const DataClass& cls) const = 0;
  virtual std::vector<std::unique_ptr<Data>> DeserializeList(const std::string& text) const = 0;
};

}  // namespace game
