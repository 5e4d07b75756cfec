#pragma once
// The data system as game code sees it: Get<T>() hands out the one instance of a record class (loaded
// from its file, or made from defaults), records save themselves through it.
#include <concepts>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/DelegateList.h"
#include "records/Data.h"
#include "data/IDataCrypto.h"
#include "records/IDataSerializer.h"

namespace game {

class IDataSystem {
 public:
  virtual ~IDataSystem() = default;

  // Raised at the end of every Load.
  base::DelegateList<void()> OnLoaded;

  virtual const std::string& CurrentProfileId() const = 0;
  // Null when records are stored as plain text.
  virtual IDataCrypto* DataCrypto() const = 0;
  virtual void SetDataCrypto(std::unique_ptr<IDataCrypto> crypto) = 0;
  virtual IDataSerializer& DataSerializer() const = 0;
  virtual void SetDataSerializer(std::unique_ptr<IDataSerializer> serializer) = 0;

  virtual void Load() = 0;
  virtual void Load(const std::string& profileId) = 0;
  virtual void SaveAll() = 0;
  virtual void Switch(const std::string& profileId, bool saveCurrentProfile = true) = 0;

  // Defaults used by Get for a class that has no file: a list of records, a record, or a record's text.
  virtual void SetListDefault(const std::string& text) = 0;
  template <class T>
  requires std::derived_from<T, Data>
  void SetDefault(const T& record) { SetDefaultText(record.Class(), DataSerializer().Serialize(record)); }
  template <class T>
  void SetDefault(const std::string& text) {
    if (!text.empty()) SetDefaultText(DataClasses::Of<T>(), text);
  }

  virtual void SaveCustomFile(Data& record, const std::string& fileName, const std::string& content) = 0;
  virtual void DeleteCustomFile(Data& record, const std::string& fileName) = 0;
  virtual std::string LoadCustomFile(Data& record, const std::string& fileName) = 0;

  virtual std::vector<Data*> GetGroupData(const std::vector<game::DataType>& types) const = 0;
  virtual std::filesystem::path FolderPath(game::DataType type) const = 0;

  // Never fails: a record that can not be read comes back with its class defaults.
  template <class T>
  T& Get() {
    return static_cast<T&>(GetData(DataClasses::Of<T>()));
  }
  virtual Data& GetData(const DataClass& cls) = 0;

  // Queues a record's file for writing (records call this through Save()).
  virtual void Save(Data& record) = 0;

 protected:
  virtual void SetDefaultText(const DataClass& cls, std::string text) = 0;
};

}  // namespace game
