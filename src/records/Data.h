#pragma once
// The base of every persisted record. The data system owns one instance per record class; callers
// change its fields in place and call Save(), which hands a copy of the record to the saving thread.
//
// A record class derives from DataRecord<Self>, names itself with kFullName ("Game.UserSettingData",
// also its file name), says where it is stored with DataType() and lists its persisted fields in
// JsonSchema(). Copies are plain values: they carry the fields, Version and UpdatedAt, but no bindings.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>

#include "base/Delegate.h"
#include "base/DelegateList.h"
#include "records/DataType.h"
#include "records/JsonSchema.h"

namespace game {

class IDataSystem;
class Data;

// The name written after the class name in "$type".
inline constexpr const char* kDataModuleName = "Tessel";

// A record class as the data system knows it: its file name, its C++ type and how to make one.
struct DataClass {
  std::string fullName;
  std::type_index type;
  std::function<std::unique_ptr<Data>()> create;

  // "Game.UserSettingData, Tessel"
  std::string TypeTag() const { return fullName + ", " + kDataModuleName; }
};

// Every record class the serializer can name. This module's records are known from the start; records
// of higher modules (the game record) and of tests join through Of<T>(), which boot calls before loading.
class DataClasses {
 public:
  static const DataClass* Find(std::string_view fullName);
  template <class T>
  static const DataClass& Of() {
    if (const DataClass* known = Find(std::type_index(typeid(T)))) return *known;
    return Add(DataClass{T::kFullName, std::type_index(typeid(T)), [] { return std::make_unique<T>(); }});
  }

 private:
  static const DataClass* Find(std::type_index type);
  // Throws base::Failure when another class already has the name.
  static const DataClass& Add(DataClass cls);
};

class Data {
 public:
  Data() = default;
  Data(const Data& other) : UpdatedAt(other.UpdatedAt), Version(other.Version) {}
  Data& operator=(const Data& other) {
    if (this == &other) return *this;
    UpdatedAt = other.UpdatedAt;
    Version = other.Version;
    return *this;
  }
  virtual ~Data() = default;

  // Unix seconds (UTC) of the last Save.
  std::int64_t UpdatedAt = 0;
  // Counts saves; 0 for a record made from class defaults.
  std::int32_t Version = 0;

  virtual game::DataType DataType() const = 0;
  // When true the system calls OnLoaded after registering the record and OnSaved after writing it.
  virtual bool SerializationEvent() const { return false; }
  virtual void OnLoaded(IDataSystem& system) { (void)system; }
  virtual void OnSaved(IDataSystem& system) { (void)system; }

  // Bumps Version and UpdatedAt, asks the system to write the record, then (if asked) tells the
  // OnDataChanged listeners.
  void Save(bool invokeChange = true);
  void SaveCustom(const std::string& fileName, const std::string& fileContent);
  void DeleteCustom(const std::string& fileName);
  std::string LoadCustom(const std::string& fileName);

  base::DelegateList<void(Data&)> OnSaveRequest;
  base::DelegateList<void(Data&, const std::string&, const std::string&)> OnSaveCustomRequest;
  base::DelegateList<void(Data&, const std::string&)> OnDeleteCustomRequest;
  base::Delegate<std::string(Data&, const std::string&)> OnLoadCustomRequest;
  // Views refresh here; listeners run in the order they were added.
  base::DelegateList<void()> OnDataChanged;

  virtual const DataClass& Class() const = 0;
  const std::string& FullName() const { return Class().fullName; }

  // A free-standing copy of the record's fields, or null when its class can not be copied. The saving
  // thread serialises such copies.
  virtual std::unique_ptr<Data> Snapshot() const { return nullptr; }
  // Copies the fields into `target`, a record of the same class, reusing its storage; false otherwise.
  virtual bool CopyInto(Data& target) const {
    (void)target;
    return false;
  }

  // The record's own fields, in declaration order ("$type", UpdatedAt and Version are the serializer's).
  virtual void WriteFields(Json& out) const = 0;
  // One member; false when the record has no field of that name.
  virtual bool ReadField(const std::string& name, const Json& value) = 0;

 protected:
  // The system this record is registered with, or null for a free-standing copy.
  IDataSystem* System() const { return _system; }

 private:
  friend class DataSystem;
  IDataSystem* _system = nullptr;
};

template <class Self>
class DataRecord : public Data {
 public:
  const DataClass& Class() const override { return DataClasses::Of<Self>(); }
  void WriteFields(Json& out) const override { Self::JsonSchema().Write(static_cast<const Self&>(*this), out); }
  bool ReadField(const std::string& name, const Json& value) override {
    return Self::JsonSchema().ReadMember(name, value, static_cast<Self&>(*this));
  }
  std::unique_ptr<Data> Snapshot() const override {
    if constexpr (std::is_copy_constructible_v<Self>) {
      return std::make_unique<Self>(static_cast<const Self&>(*this));
    } else {
      return nullptr;
    }
  }
  bool CopyInto(Data& target) const override {
    if constexpr (std::is_copy_assignable_v<Self>) {
      if (typeid(target) != typeid(Self)) return false;
      static_cast<Self&>(target) = static_cast<const Self&>(*this);
      return true;
    } else {
      return false;
    }
  }
};

}  // namespace game
