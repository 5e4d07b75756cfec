#pragma once
// Record files below a data root:
//   <root>/SharedData/<full class name>      one shared record each (all of the game's records)
//   <root>/SharedData/Common                 the shared records that share a file
//   <root>/<profile id>/...                  the same for profile records
//   <folder>/Custom_<full class name>/<name> a record's own extra files
// Saves go to the process's RecordWriter thread (see RecordWriter.h); Flush() waits for them, and
// Load, Switch and the destructor flush first. Files whose name starts with "." are never loaded: saves write a
// "."-named temporary file and rename it over the record (Load deletes such leftovers of an interrupted save), and a
// record file that failed to load is kept as ".<name>.unreadable-<time>" before the first save replaces it.
//
// In a test: `game::DataSystem data(tempRoot); data.Load(); auto& s = data.Get<UserSettingData>();`
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/IDataSystem.h"
#include "data/RecordWriter.h"

namespace game {

class DataSystem final : public IDataSystem {
 public:
  static constexpr const char* kDefaultProfileId = "DefaultProfile";
  static constexpr const char* kSharedFolderName = "SharedData";
  static constexpr const char* kDefaultCommonFileName = "Common";

  // The platform's data root.
  DataSystem();
  explicit DataSystem(std::filesystem::path dataRoot);
  ~DataSystem() override;
  DataSystem(const DataSystem&) = delete;
  DataSystem& operator=(const DataSystem&) = delete;

  const std::filesystem::path& DataRoot() const { return _root; }

  const std::string& CurrentProfileId() const override { return _currentProfileId; }
  IDataCrypto* DataCrypto() const override { return _crypto.get(); }
  void SetDataCrypto(std::unique_ptr<IDataCrypto> crypto) override;
  IDataSerializer& DataSerializer() const override { return *_serializer; }
  void SetDataSerializer(std::unique_ptr<IDataSerializer> serializer) override;

  void Load() override;
  void Load(const std::string& profileId) override;
  void SaveAll() override;
  void Switch(const std::string& profileId, bool saveCurrentProfile = true) override;

  void SetListDefault(const std::string& text) override;

  void SaveCustomFile(Data& record, const std::string& fileName, const std::string& content) override;
  void DeleteCustomFile(Data& record, const std::string& fileName) override;
  std::string LoadCustomFile(Data& record, const std::string& fileName) override;

  std::vector<Data*> GetGroupData(const std::vector<game::DataType>& types) const override;
  std::filesystem::path FolderPath(game::DataType type) const override;

  Data& GetData(const DataClass& cls) override;
  void Save(Data& record) override;
  // Waits until every save made so far is on disk.
  void Flush();

  // The file a separated record is written to.
  std::filesystem::path FilePath(const Data& record) const;
  // File names ("Game.UserInventoryData", "Common") the last Load could not read, so fresh records
  // took their place; each is kept aside at its first save.
  const std::vector<std::string>& UnreadableAtLoad() const { return _unreadableAtLoad; }

 protected:
  void SetDefaultText(const DataClass& cls, std::string text) override;

 private:
  Data& AddData(std::unique_ptr<Data> record);
  void SaveSeparate(Data& record);
  void SaveCommon();
  void SaveGroup(game::DataType type);
  bool SaveToFile(const std::string& content, const std::filesystem::path& folder, const std::string& fileName);
  RecordWriter::Slot* SlotOf(const Data& record);
  // Queues _buffer (encrypted when there is a crypto) for the slot's file.
  void QueueText(RecordWriter::Slot& slot);
  std::string LoadFromFile(const std::filesystem::path& path) const;
  bool KeepUnreadable(const std::filesystem::path& path);
  std::filesystem::path CustomFolder(const Data& record) const;

  std::filesystem::path _root;
  std::string _currentProfileId = kDefaultProfileId;
  std::unique_ptr<IDataSerializer> _serializer;
  std::unique_ptr<IDataCrypto> _crypto;
  // Every record ever registered, so references handed out stay valid for the system's life.
  std::vector<std::unique_ptr<Data>> _records;
  std::unordered_map<std::string, Data*> _dataMap;
  std::map<game::DataType, std::vector<Data*>> _groupData;
  std::unordered_map<std::string, std::string> _defaultSerializedString;
  // Files that failed to load and still hold their original bytes.
  std::set<std::filesystem::path> _unreadable;
  std::vector<std::string> _unreadableAtLoad;
  // Each separated record's file on the writer, for the current profile.
  std::unordered_map<const Data*, RecordWriter::Slot*> _slots;
  // Text serialised on this thread (common files, records that can not be copied), reused.
  std::string _buffer;
};

}  // namespace game
