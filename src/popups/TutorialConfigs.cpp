/*
 * Reads the tutorial list from JSON, decides which tutorials may be shown and records those the
 * player has closed. Load guards the file access and passes the text to Parse, which checks each
 * entry by itself, so one bad entry costs only that tutorial. A config's CanShow combines the
 * saved list of shown ids with its conditions, and Show attaches the listener that extends that
 * list when the overlay closes. Data system and level configs are looked up on each call, and each
 * lookup copes with their absence.
 */
#include "popups/TutorialConfigs.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <system_error>

#include "base/Locator.h"
#include "base/Log.h"
#include "data/DataSystem.h"
#include "records/UserInventoryData.h"
#include "platform/Files.h"
#include "popups/TutorialUI.h"
#include "puzzle/GameLevelConfigs.h"
#include "puzzle/UserGameData.h"

namespace game {
namespace {

using nlohmann::json;

// A count or size: a whole number from 0 up; anything else makes the entry unusable.
bool ReadCount(const json& obj, const char* key, int& out) {
  // Accepts 0 to 1000000 and leaves out untouched otherwise. The range is tested on the 64-bit
  // value, before narrowing to int could change it. 2.0 is refused because JSON holds it as a
  // floating-point number.
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::int64_t>() > 1000000)
    return false;
  out = it->get<int>();
  return true;
}

// A missing key and a value of another type both give an empty string, so callers need a single
// check.
std::string ReadString(const json& obj, const char* key) {
  auto it = obj.find(key);
  return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Null means unusable: not an object, an unknown type, or a count that is missing or out of range.
// A new condition type needs its branch here, or entries that use it are left out.
std::shared_ptr<ITutorialCondition> ReadCondition(const json& c) {
  if (!c.is_object()) return nullptr;
  const std::string type = ReadString(c, "type");
  int value = 0;
  if (type == "CompleteLevel" && ReadCount(c, "completeLevel", value))
    return std::make_shared<CompleteLevelTutorialCondition>(value);
  if (type == "LevelSize" && ReadCount(c, "levelSize", value))
    return std::make_shared<LevelSizeTutorialCondition>(value);
  return nullptr;
}

// Why the entry is left out, or empty when it is usable.
std::string ReadConfig(const json& entry, TutorialConfig& config) {
  // Fills config while it checks, so after a problem the object is half filled and must be thrown
  // away, as Parse does.
  if (!entry.is_object()) return "not an object";
  config.id = ReadString(entry, "id");
  if (config.id.empty()) return "no id";
  config.name = ReadString(entry, "name");
  if (config.name.empty()) config.name = config.id;
  // The key is optional. With no conditions the tutorial may be shown at any time until its id is
  // recorded.
  if (auto conditions = entry.find("conditions"); conditions != entry.end()) {
    if (!conditions->is_array()) return "conditions is not a list";
    for (const json& c : *conditions) {
      // Dropping only the bad condition would show the tutorial at the wrong time.
      auto condition = ReadCondition(c);
      if (!condition) return "unknown or malformed condition " + c.dump();
      config.conditions.push_back(std::move(condition));
    }
  }
  auto pages = entry.find("pages");
  if (pages == entry.end() || !pages->is_array() || pages->empty()) return "no pages";
  for (const json& p : *pages) {
    if (!p.is_object()) return "a page is not an object";
    TutorialPage page{ReadString(p, "image"), ReadString(p, "title"), ReadString(p, "text")};
    // The image is optional, but a page needs at least a title or a text.
    if (page.title.empty() && page.text.empty()) return "a page without title or text";
    config.pages.push_back(std::move(page));
  }
  return {};
}

}  // namespace

bool CompleteLevelTutorialCondition::CanShow() const {
  auto* data = base::Locator<DataSystem>::Instance();
  // Without a data system the count is 0, so only a condition that asks for 0 levels holds.
  const int completed = data ? static_cast<int>(data->Get<UserInventoryData>().completedLevelIds.size()) : 0;
  return completed >= completeLevel;
}

bool LevelSizeTutorialCondition::CanShow() const {
  auto* data = base::Locator<DataSystem>::Instance();
  auto* levels = base::Locator<GameLevelConfigs>::Instance();
  if (!data || !levels) return false;
  const auto& game = data->Get<UserGameData>();
  // Must come before levelId is dereferenced. With no saved game there is no level to measure, so
  // the condition fails, as it does for a level id that the configs don't know.
  if (!game.HasSavedGame()) return false;
  LevelConfigPtr level = levels->GetLevelConfig(*game.levelId);
  return level && level->Size() >= levelSize;
}

bool TutorialConfig::CanShow() const {
  // Without a data system the check for earlier showings is skipped and the conditions alone
  // decide.
  if (auto* data = base::Locator<DataSystem>::Instance()) {
    const auto& shown = data->Get<UserInventoryData>().shownTutorialIds;
    if (std::find(shown.begin(), shown.end(), id) != shown.end()) return false;
  }
  // All conditions must hold, and a null one counts as not met. An empty list passes.
  return std::all_of(conditions.begin(), conditions.end(), [](const auto& c) { return c && c->CanShow(); });
}

TutorialUI* TutorialConfig::Show(engine::Node* parent) const {
  // A custom builder takes precedence; the standard overlay is built from the pages when none is
  // set.
  TutorialUI* ui = tutorialUI ? tutorialUI(parent) : TutorialUI::Build(parent, *this);
  if (!ui) return nullptr;
  // The id is captured by value, so the listener doesn't depend on this config still existing.
  // Recording happens on closing, so an overlay removed without that event can be offered again.
  ui->OnClosed.AddListener([id = id] {
    auto* data = base::Locator<DataSystem>::Instance();
    if (!data) return;
    auto& inventory = data->Get<UserInventoryData>();
    // Keeps each id in the list once, even when the tutorial is opened repeatedly.
    if (std::find(inventory.shownTutorialIds.begin(), inventory.shownTutorialIds.end(), id) ==
        inventory.shownTutorialIds.end())
      inventory.shownTutorialIds.push_back(id);
    inventory.Save();
  });
  return ui;
}

// The pointer stays valid as long as a shared pointer to that config is held.
const TutorialConfig* TutorialConfigs::Find(const std::string& id) const {
  for (const auto& c : configs)
    if (c->id == id) return c.get();
  return nullptr;
}

TutorialConfigs TutorialConfigs::Load(const std::filesystem::path& file) {
  std::error_code ec;
  // The size is checked before the text is read, so an oversized file is never loaded into memory.
  // A file of exactly kMaxFileBytes still passes.
  const auto size = std::filesystem::file_size(file, ec);
  if (ec) {
    base::Log::Warning("[Tutorial] No tutorial list at {0}; no tutorials", file.string());
    return {};
  }
  if (size > kMaxFileBytes) {
    base::Log::Error("[Tutorial] {0} is {1} bytes, more than {2}; no tutorials", file.string(), size, kMaxFileBytes);
    return {};
  }
  // A read failure ends in an empty list, so a damaged file can't stop the caller.
  try {
    return Parse(platform::Files::ReadText(file), file.string());
  } catch (const std::exception& e) {
    base::Log::Exception(e, "[Tutorial] Can not read the tutorial list");
  }
  return {};
}

TutorialConfigs TutorialConfigs::Parse(const std::string& text, const std::string& source) {
  TutorialConfigs result;
  // Parsing without exceptions turns malformed text into a discarded value. That is not an object,
  // so it takes the same error path as a missing list.
  const json root = json::parse(text, nullptr, false);
  auto list = root.is_object() ? root.find("tutorials") : root.end();
  if (!root.is_object() || list == root.end() || !list->is_array()) {
    base::Log::Error("[Tutorial] {0} has no \"tutorials\" list; no tutorials", source);
    return result;
  }
  std::size_t index = 0;
  for (const json& entry : *list) {
    auto config = std::make_shared<TutorialConfig>();
    std::string problem = ReadConfig(entry, *config);
    // The first entry with an id wins. For the ids a, b, a the third is left out and logged as
    // tutorial 2.
    if (problem.empty() && result.Find(config->id)) problem = "repeats the id " + config->id;
    if (!problem.empty()) {
      base::Log::Warning("[Tutorial] {0}: tutorial {1} left out: {2}", source, index, problem);
    } else {
      result.configs.push_back(std::move(config));
    }
    // Counts skipped entries too, so the logged number is the zero-based position in the file.
    ++index;
  }
  return result;
}

}  // namespace game
