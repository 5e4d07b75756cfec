/*
 * Keeps one current record per class in memory and moves records between there and their files.
 * Load turns files into records and AddData registers them, wiring their save requests back to
 * this class; GetData fills gaps from default texts or class defaults. A separated record is
 * handed to the RecordWriter as a copy to serialise later, while common records, custom files and
 * uncopyable records go through _buffer as finished text. Since writes are queued, anything that
 * reads files back or replaces the serializer or crypto has to flush first. Before a path is
 * saved, KeepUnreadable moves aside a file that Load could not read.
 */
#include "data/DataSystem.h"

#include <algorithm>

#include "core/DateTimeExt.h"
#include "base/Log.h"
#include "records/JsonDataSerializer.h"
#include "data/RecordWriter.h"
#include "data/UserRateData.h"
#include "data/UserSettingData.h"
#include "platform/Files.h"

namespace game {
namespace fs = std::filesystem;
namespace Files = platform::Files;

namespace {

// The records module knows only its own records; the data module's join whenever its loader is linked,
// before any file or copy names them.
[[maybe_unused]] const bool kDataRecordsKnown = [] {
  DataClasses::Of<UserSettingData>();
  DataClasses::Of<UserRateData>();
  return true;
}();

// A record's own load and save hooks must not turn a good file into a failed one.
template <class F>
void CallHook(const Data& record, const char* hook, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    base::Log::Exception(e, std::string("[DataSystem] ") + hook + " of " + record.FullName());
  } catch (...) {
    base::Log::CurrentException(std::string("[DataSystem] ") + hook + " of " + record.FullName());
  }
}

}  // namespace

DataSystem::DataSystem() : DataSystem(Files::DataRoot()) {}

DataSystem::DataSystem(fs::path dataRoot)
    : _root(std::move(dataRoot)), _serializer(std::make_unique<JsonDataSerializer>()) {
  // Indexing inserts an empty group for each listed type, so SaveAll has to cope with groups that
  // hold nothing.
  for (game::DataType type : kAllDataTypes) _groupData[type];
}

// Pending writes use this system's serializer and crypto.
DataSystem::~DataSystem() { Flush(); }

void DataSystem::Flush() { RecordWriter::Instance().Flush(); }

void DataSystem::SetDataSerializer(std::unique_ptr<IDataSerializer> serializer) {
  // A null serializer is ignored, because loading and saving use _serializer without checking it.
  if (!serializer) return;
  // Queued records point at the old serializer until they are written, so it may only be destroyed
  // after the flush.
  Flush();
  _serializer = std::move(serializer);
}

void DataSystem::SetDataCrypto(std::unique_ptr<IDataCrypto> crypto) {
  // Queued records hold a raw pointer to the crypto too. Null is accepted here and means plain
  // text from now on.
  Flush();
  _crypto = std::move(crypto);
}

// The result for profile types changes with _currentProfileId, so a path built from it must not be
// kept across a profile change.
fs::path DataSystem::FolderPath(game::DataType type) const {
  return _root / (DataTypeExtension::IsSharedData(type) ? std::string(kSharedFolderName) : _currentProfileId);
}

// A separated shared record named Game.UserInventoryData gives
// <root>/SharedData/Game.UserInventoryData; a shared record that is not separated gives
// <root>/SharedData/Common. Load compares against this path to decide whether a record belongs to
// the file it was read from.
fs::path DataSystem::FilePath(const Data& record) const {
  game::DataType type = record.DataType();
  return FolderPath(type) /
         (DataTypeExtension::IsSeparatedData(type) ? record.FullName() : std::string(kDefaultCommonFileName));
}

fs::path DataSystem::CustomFolder(const Data& record) const {
  return FolderPath(record.DataType()) / ("Custom_" + record.FullName());
}

void DataSystem::Load() {
  // Files read now must hold every save made before.
  Flush();
  // The cached slots carry paths of the profile that was current when they were made. The writer
  // owns the slots; only pointers are dropped here.
  _slots.clear();
  _unreadableAtLoad.clear();
  std::vector<fs::path> paths;
  for (const fs::path& folder : {_root / kSharedFolderName, _root / _currentProfileId}) {
    // Each folder has its own try, so failing to list one still lets the other be read.
    try {
      for (fs::path& p : Files::ListFiles(folder)) paths.push_back(std::move(p));
    } catch (const std::exception& e) {
      base::Log::Warning("[DataSystem] Can not list {0}: {1}", folder.string(), e.what());
    }
  }
  std::erase_if(paths, [](const fs::path& p) {
    const std::string name = p.filename().string();
    // Every dot name is left out of loading, but only the temporary ones are deleted. A kept
    // ".Common.unreadable-..." file stays on disk untouched.
    if (!name.starts_with('.')) return false;
    // A save that was cut off leaves its temporary file behind; the record itself is whole.
    if (name.find(".tmp-") != std::string::npos) {
      try {
        Files::Delete(p);
      } catch (const std::exception& e) {
        base::Log::Warning("[DataSystem] Can not delete {0}: {1}", p.string(), e.what());
      }
    }
    return true;
  });

  for (const fs::path& path : paths) {
    try {
      base::Log::Info("Load File: " + path.string());
      std::string text = LoadFromFile(path);
      // A file holds only the records that are saved to it: one naming another class would take
      // that class's place, and every later save of it would go to a file that is never read.
      bool foreign = false;
      if (path.filename() == kDefaultCommonFileName) {
        for (auto& record : _serializer->DeserializeList(text)) {
          // A separated record found inside Common fails this test, since its own path ends in its
          // class name. It is skipped, the rest of the list still loads, and the file is marked
          // below.
          if (FilePath(*record) == path) {
            AddData(std::move(record));
          } else {
            base::Log::Warning("[DataSystem] {0} holds a {1}, which is not saved there", path.string(),
                               record->FullName());
            foreign = true;
          }
        }
      } else {
        const DataClass* cls = DataClasses::Find(path.filename().string());
        if (!cls) throw std::runtime_error("no record class has this file name");
        // A null result adds nothing and does not count as a failure; GetData makes the record
        // when it is first asked for.
        if (auto record = _serializer->Deserialize(text, *cls)) {
          // Throwing leads to the handler below, so a shared record lying in a profile folder is
          // treated like a damaged file.
          if (FilePath(*record) != path) throw std::runtime_error("the record is not saved in this folder");
          AddData(std::move(record));
        }
      }
      // A damaged file is kept aside at the next save rather than written over.
      if (foreign) {
        _unreadable.insert(path);
        _unreadableAtLoad.push_back(path.filename().string());
      } else {
        // _unreadable outlives a Load, unlike _unreadableAtLoad, so a path that reads well now
        // must lose its earlier mark.
        _unreadable.erase(path);
      }
    } catch (const std::exception& e) {
      base::Log::Warning("[DataSystem] Can not load {0}: {1}", path.string(), e.what());
      _unreadable.insert(path);
      _unreadableAtLoad.push_back(path.filename().string());
    } catch (...) {
      base::Log::Warning("[DataSystem] Can not load {0}: unknown failure", path.string());
      _unreadable.insert(path);
      _unreadableAtLoad.push_back(path.filename().string());
    }
  }
  OnLoaded.InvokeForward("[DataSystem] OnLoaded");
}

void DataSystem::Load(const std::string& profileId) {
  // Changing the id before Load flushes does not redirect queued writes: each slot holds its full
  // path from when it was made.
  _currentProfileId = profileId;
  Load();
}

void DataSystem::Switch(const std::string& profileId, bool saveCurrentProfile) {
  // This must come before the id changes, because paths of records without a cached slot are built
  // from the current id. Without it, saves already queued are still written, but other changes in
  // memory are not.
  if (saveCurrentProfile) SaveAll();
  Flush();
  _slots.clear();
  _currentProfileId = profileId;
  Load();
}

// Takes ownership and makes the record the current one of its class. The system pointer and the
// request delegates are set before the OnLoaded hook runs, so the hook can already save or use
// custom files.
Data& DataSystem::AddData(std::unique_ptr<Data> record) {
  Data& ref = *record;
  ref._system = this;
  ref.OnSaveRequest.Add(base::Delegate<void(Data&)>(this, &DataSystem::Save));
  ref.OnSaveCustomRequest.Add(
      base::Delegate<void(Data&, const std::string&, const std::string&)>(this, &DataSystem::SaveCustomFile));
  ref.OnDeleteCustomRequest.Add(base::Delegate<void(Data&, const std::string&)>(this, &DataSystem::DeleteCustomFile));
  ref.OnLoadCustomRequest = base::Delegate<std::string(Data&, const std::string&)>(this, &DataSystem::LoadCustomFile);

  Data*& slot = _dataMap[ref.FullName()];
  if (slot) {
    // A newer instance of the class replaces the old one; the old one stays alive for whoever holds it
    // but is no longer saved with its group.
    auto& group = _groupData[slot->DataType()];
    std::erase(group, slot);
  }
  // Registering comes before the hook as well: a hook that asks for its own class gets this record
  // instead of creating a second one.
  slot = &ref;
  _groupData[ref.DataType()].push_back(&ref);
  // Only the owning pointer moves; the record stays at its address, so ref and the pointers stored
  // above remain valid.
  _records.push_back(std::move(record));
  if (ref.SerializationEvent()) CallHook(ref, "OnLoaded", [&] { ref.OnLoaded(*this); });
  return ref;
}

// Looks for a registered record, then a default text, then the class defaults. Whatever is created
// gets registered, so the next call returns the same object, but no file is written until
// something saves it.
Data& DataSystem::GetData(const DataClass& cls) {
  if (auto it = _dataMap.find(cls.fullName); it != _dataMap.end()) return *it->second;
  try {
    auto text = _defaultSerializedString.find(cls.fullName);
    if (text != _defaultSerializedString.end() && !text->second.empty()) {
      // A default text that reads as nothing falls through to the class defaults: callers always get
      // a record.
      if (auto record = _serializer->Deserialize(text->second, cls)) return AddData(std::move(record));
    }
  } catch (const std::exception& e) {
    base::Log::Exception(e, "[DataSystem] Can not read the default of " + cls.fullName);
  } catch (...) {
    base::Log::CurrentException("[DataSystem] Can not read the default of " + cls.fullName);
  }
  return AddData(cls.create());
}

// An empty text leaves an earlier default in place. A new default has no effect on a record that
// is already registered, and it must suit the serializer in use when GetData reads it.
void DataSystem::SetDefaultText(const DataClass& cls, std::string text) {
  if (text.empty()) return;
  _defaultSerializedString[cls.fullName] = std::move(text);
}

void DataSystem::SetListDefault(const std::string& text) {
  try {
    // The list is split into one text per class, because GetData reads a single record at a time.
    // If a class occurs twice, the later entry wins.
    for (const auto& record : _serializer->DeserializeList(text)) {
      _defaultSerializedString[record->FullName()] = _serializer->Serialize(*record);
    }
  } catch (const std::exception& e) {
    base::Log::Exception(e, "[DataSystem] Can not read the list of defaults");
  }
}

void DataSystem::Save(Data& record) {
  switch (record.DataType()) {
    case game::DataType::SeparatedShared:
    case game::DataType::SeparatedProfile: SaveSeparate(record); break;
    // Common records share one file, so saving one of them rewrites the whole group.
    case game::DataType::CommonShared: SaveCommon(); break;
    default: break;
  }
}

RecordWriter::Slot* DataSystem::SlotOf(const Data& record) {
  // Paths are built once per record and profile: a save in a frame then allocates nothing.
  RecordWriter::Slot*& slot = _slots[&record];
  if (!slot) slot = &RecordWriter::Instance().SlotFor(FolderPath(record.DataType()) / record.FullName());
  return slot;
}

void DataSystem::SaveSeparate(Data& record) {
  RecordWriter::Slot* slot = nullptr;
  try {
    slot = SlotOf(record);
    // This must happen before queuing, or the writer could replace the damaged bytes before they
    // are set aside.
    if (!KeepUnreadable(slot->Path())) return;
  } catch (const std::exception& e) {
    base::Log::Warning("[DataSystem] Can not save {0}: {1}", record.FullName(), e.what());
    return;
  }
  // The writer takes a copy, so the record may change again right after this call. It also keeps
  // pointers to the serializer and crypto, which is why their setters flush.
  if (!RecordWriter::Instance().QueueRecord(*slot, record, *_serializer, _crypto.get())) {
    // A class that can not be copied is serialised here instead.
    try {
      _serializer->Serialize(record).swap(_buffer);
    } catch (const std::exception& e) {
      base::Log::Warning("[DataSystem] Can not serialise {0}: {1}", record.FullName(), e.what());
      return;
    }
    QueueText(*slot);
  }
  // The hook runs once the save is queued, which may be before the file is on disk. A write that
  // fails later does not undo it.
  if (record.SerializationEvent()) CallHook(record, "OnSaved", [&] { record.OnSaved(*this); });
}

// Encryption happens here because the writer stores queued bytes as they are. It copies them, so
// both the local vector and _buffer are free again on return.
void DataSystem::QueueText(RecordWriter::Slot& slot) {
  if (_crypto) {
    std::vector<std::uint8_t> bytes = _crypto->Encrypt(_buffer);
    RecordWriter::Instance().QueueBytes(slot,
                                        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } else {
    RecordWriter::Instance().QueueBytes(slot, _buffer);
  }
}

void DataSystem::SaveCommon() {
  const auto& group = _groupData[game::DataType::CommonShared];
  try {
    // Serialising first means that a failure leaves the existing file alone and calls no OnSaved
    // hook.
    _serializer->SerializeList(std::vector<const Data*>(group.begin(), group.end())).swap(_buffer);
  } catch (const std::exception& e) {
    base::Log::Warning("[DataSystem] Can not serialise the common records: {0}", e.what());
    return;
  }
  if (!SaveToFile(_buffer, FolderPath(game::DataType::CommonShared), kDefaultCommonFileName)) return;
  for (Data* record : group) {
    if (record->SerializationEvent()) CallHook(*record, "OnSaved", [&] { record->OnSaved(*this); });
  }
}

void DataSystem::SaveAll() {
  for (auto& [type, group] : _groupData) {
    // Skipping empty groups keeps SaveAll from writing a Common file without records.
    if (group.empty()) continue;
    if (type == game::DataType::CommonShared) {
      SaveCommon();
    } else if (DataTypeExtension::IsSeparatedData(type)) {
      // The loop runs over a copy because an OnSaved hook may ask for a new class, and AddData
      // would then grow this very group.
      for (Data* record : std::vector<Data*>(group)) SaveSeparate(*record);
    }
  }
}

// Returns true when the path may be written. Only paths marked by Load need work; for them the old
// file is renamed first.
bool DataSystem::KeepUnreadable(const fs::path& path) {
  if (_unreadable.empty() || !_unreadable.count(path)) return true;
  if (!Files::Exists(path)) {
    _unreadable.erase(path);
    return true;
  }
  // Common at second 1700000000 becomes ".Common.unreadable-1700000000", or the same with "-1"
  // added if that name is taken. The leading dot keeps later loads from reading it.
  fs::path backup = path.parent_path() / ("." + path.filename().string() + ".unreadable-" +
                                          std::to_string(core::DateTimeExt::UnixSeconds()));
  for (int n = 1; Files::Exists(backup); ++n) {
    backup = path.parent_path() / ("." + path.filename().string() + ".unreadable-" +
                                   std::to_string(core::DateTimeExt::UnixSeconds()) + "-" + std::to_string(n));
  }
  try {
    Files::Rename(path, backup);
  } catch (const std::exception& e) {
    // Better to keep the old bytes and lose this save than the other way round.
    base::Log::Warning("[DataSystem] Can not keep the unreadable {0}, not saving over it: {1}", path.string(),
                       e.what());
    // The path stays marked, so the next save tries the rename again.
    return false;
  }
  base::Log::Warning("[DataSystem] Kept the unreadable {0} as {1}", path.filename().string(),
                     backup.filename().string());
  _unreadable.erase(path);
  return true;
}

// True means the text was queued, not that it reached the disk; write errors turn up later in the
// writer.
bool DataSystem::SaveToFile(const std::string& content, const fs::path& folder, const std::string& fileName) {
  try {
    fs::path path = folder / fileName;
    if (!KeepUnreadable(path)) return false;
    RecordWriter::Slot& slot = RecordWriter::Instance().SlotFor(path);
    // QueueText sends only _buffer. SaveCommon passes _buffer itself, so the copy is needed just
    // for custom content.
    if (&content != &_buffer) _buffer = content;
    QueueText(slot);
    return true;
  } catch (const std::exception& e) {
    base::Log::Warning("[DataSystem] Can not save {0}: {1}", fileName, e.what());
    return false;
  }
}

// A missing file reads as empty text. Errors while reading or decrypting are left to the callers,
// which log them.
std::string DataSystem::LoadFromFile(const fs::path& path) const {
  if (!Files::Exists(path)) return {};
  if (_crypto) {
    std::string raw = Files::ReadBytes(path);
    return _crypto->Decrypt(std::vector<std::uint8_t>(raw.begin(), raw.end()));
  }
  return Files::ReadText(path);
}

void DataSystem::SaveCustomFile(Data& record, const std::string& fileName, const std::string& content) {
  // Custom files take the same route as common ones, so they are encrypted whenever a crypto is
  // set.
  SaveToFile(content, CustomFolder(record), fileName);
}

void DataSystem::DeleteCustomFile(Data& record, const std::string& fileName) {
  // A pending write of the file would bring it back.
  Flush();
  try {
    Files::Delete(CustomFolder(record) / fileName);
  } catch (const std::exception& e) {
    base::Log::Warning("[DataSystem] Can not delete {0}: {1}", fileName, e.what());
  }
}

std::string DataSystem::LoadCustomFile(Data& record, const std::string& fileName) {
  // Content saved a moment ago may still be queued, and the read below would miss it. Callers get
  // an empty string both for a missing file and for a failed read.
  Flush();
  try {
    return LoadFromFile(CustomFolder(record) / fileName);
  } catch (const std::exception& e) {
    base::Log::Warning("[DataSystem] Can not read {0}: {1}", fileName, e.what());
    return {};
  }
}

// The order follows the given types, and a type listed twice gives its records twice. The returned
// list is a copy, so adding records later does not disturb a caller's loop.
std::vector<Data*> DataSystem::GetGroupData(const std::vector<game::DataType>& types) const {
  std::vector<Data*> out;
  for (game::DataType type : types) {
    auto it = _groupData.find(type);
    if (it != _groupData.end()) out.insert(out.end(), it->second.begin(), it->second.end());
  }
  return out;
}

}  // namespace game
