#pragma once
// Where a record is stored. Shared records live in "SharedData", profile records in the current
// profile's folder; "Common" records share one file per folder, separated ones have a file each.
namespace game {

enum class DataType {
  CommonShared = 0,
  CommonProfile = 1,
  SeparatedShared = 2,
  SeparatedProfile = 4,
  DontSave = 8,
};

namespace DataTypeExtension {

constexpr bool IsSharedData(DataType type) {
  return type == DataType::CommonShared || type == DataType::SeparatedShared;
}
constexpr bool IsSeparatedData(DataType type) {
  return type == DataType::SeparatedShared || type == DataType::SeparatedProfile;
}

}  // namespace DataTypeExtension

inline constexpr DataType kAllDataTypes[] = {DataType::CommonShared, DataType::CommonProfile, DataType::SeparatedShared,
                                             DataType::SeparatedProfile, DataType::DontSave};

}  // namespace game
