#include "records/Data.h"

#include <limits>
#include <mutex>
#include <vector>

#include "base/Failure.h"
#include "base/RecordClock.h"
#include "records/RemoteConfigData.h"
#include "records/UserInventoryData.h"

namespace game {
namespace {

struct Registry {
  std::mutex mutex;
  std::vector<std::unique_ptr<DataClass>> classes;
};

template <class T>
void Builtin(Registry& r) {
  r.classes.push_back(std::make_unique<DataClass>(
      DataClass{T::kFullName, std::type_index(typeid(T)), [] { return std::make_unique<T>(); }}));
}

Registry& Classes() {
  // This module's records are known before any of them is used, so a file can name one at first load;
  // records of higher modules join through DataClasses::Of<T>() before the data system loads.
  static Registry* registry = [] {
    auto* r = new Registry();
    Builtin<UserInventoryData>(*r);
    Builtin<RemoteConfigData>(*r);
    return r;
  }();
  return *registry;
}

}  // namespace

const DataClass* DataClasses::Find(std::string_view fullName) {
  Registry& r = Classes();
  std::lock_guard lock(r.mutex);
  for (const auto& cls : r.classes) {
    if (cls->fullName == fullName) return cls.get();
  }
  return nullptr;
}

const DataClass* DataClasses::Find(std::type_index type) {
  Registry& r = Classes();
  std::lock_guard lock(r.mutex);
  for (const auto& cls : r.classes) {
    if (cls->type == type) return cls.get();
  }
  return nullptr;
}

const DataClass& DataClasses::Add(DataClass cls) {
  Registry& r = Classes();
  std::lock_guard lock(r.mutex);
  for (const auto& known : r.classes) {
    if (known->type == cls.type) return *known;
    if (known->fullName == cls.fullName) throw base::Failure("Two record classes named " + cls.fullName);
  }
  r.classes.push_back(std::make_unique<DataClass>(std::move(cls)));
  return *r.classes.back();
}

void Data::Save(bool invokeChange) {
  // Stays at the top rather than wrapping: a version that went back to small numbers would lose
  // every comparison with older copies.
  if (Version < std::numeric_limits<std::int32_t>::max()) Version += 1;
  UpdatedAt = base::RecordClock::UnixSeconds();
  OnSaveRequest.InvokeForward("[DataSystem] Save", *this);
  if (invokeChange) OnDataChanged.InvokeForward("[DataSystem] OnDataChanged");
}

void Data::SaveCustom(const std::string& fileName, const std::string& fileContent) {
  OnSaveCustomRequest.InvokeForward("[DataSystem] SaveCustom", *this, fileName, fileContent);
}

void Data::DeleteCustom(const std::string& fileName) {
  OnDeleteCustomRequest.InvokeForward("[DataSystem] DeleteCustom", *this, fileName);
}

std::string Data::LoadCustom(const std::string& fileName) {
  if (!OnLoadCustomRequest) return {};
  return OnLoadCustomRequest(*this, fileName);
}

}  // namespace game
