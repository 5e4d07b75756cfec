/*
 * Ties the column names of an evolution table to the members that receive their cells, as the row
 * type LevelTables hands to the CSV loader.
 */
#pragma once
#include <array>
#include <optional>
#include <span>
#include <string>

#include "puzzle/CsvUtil.h"

namespace game {

// A row of an evolution pack's table: one level of the chain `evoId`.
struct LevelEvoConfigCSV {
  std::optional<std::string> evoId;
  std::optional<std::string> sprName;
  std::optional<std::string> name;
  std::optional<std::string> factTitle;
  std::optional<std::string> factDesc;

  static std::span<const CsvField<LevelEvoConfigCSV>> CsvFields() {
    // Static storage keeps the returned span valid after the call. The array size has to grow with
    // each added column.
    static constexpr std::array<CsvField<LevelEvoConfigCSV>, 5> kFields{{
        {"evoId", &LevelEvoConfigCSV::evoId},
        {"sprName", &LevelEvoConfigCSV::sprName},
        {"name", &LevelEvoConfigCSV::name},
        {"factTitle", &LevelEvoConfigCSV::factTitle},
        {"factDesc", &LevelEvoConfigCSV::factDesc},
    }};
    return kFields;
  }
};

}  // namespace game
