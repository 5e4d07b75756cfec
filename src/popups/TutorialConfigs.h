#pragma once
// The tutorials the game knows (assets/config/tutorials.json), in the order the game screen tries
// them: the first one that is due when a level opens is shown, at most one per opening.
//
//   auto configs = game::TutorialConfigs::Load(platform::AssetsRoot() / game::TutorialConfigs::kAssetPath);
//   base::Locator<game::TutorialConfigs>::Set(&configs);              // boot keeps it for the process
//   for (const auto& c : configs.configs) if (c->CanShow()) { c->Show(screen); break; }
//
// File shape: {"tutorials": [{"id", "name", "conditions": [{"type": "CompleteLevel", "completeLevel": 1}
// | {"type": "LevelSize", "levelSize": 15}], "pages": [{"image", "title", "text"}]}]}.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Node;
}

namespace game {

class TutorialUI;

class ITutorialCondition {
 public:
  virtual ~ITutorialCondition() = default;
  virtual bool CanShow() const = 0;
};

// Due once the player has completed at least `completeLevel` levels.
class CompleteLevelTutorialCondition final : public ITutorialCondition {
 public:
  explicit CompleteLevelTutorialCondition(int completeLevel = 0) : completeLevel(completeLevel) {}
  int completeLevel = 0;
  bool CanShow() const override;
};

// Due while the game in progress is on a level at least `levelSize` cells wide.
class LevelSizeTutorialCondition final : public ITutorialCondition {
 public:
  explicit LevelSizeTutorialCondition(int levelSize = 0) : levelSize(levelSize) {}
  int levelSize = 0;
  bool CanShow() const override;
};

// One page of an overlay: a picture (path below the assets folder), a title and a few sentences.
struct TutorialPage {
  std::string image;
  std::string title;
  std::string text;
};

class TutorialConfig {
 public:
  // Builds the overlay under parent (its Show() has already started).
  using Template = std::function<TutorialUI*(engine::Node* parent)>;

  std::string id;
  std::string name;
  std::vector<std::shared_ptr<ITutorialCondition>> conditions;
  std::vector<TutorialPage> pages;
  Template tutorialUI;

  // Not shown before and every condition holds (no conditions: due at once).
  bool CanShow() const;
  // The overlay under parent; closing it records the tutorial as shown and saves the inventory.
  TutorialUI* Show(engine::Node* parent) const;
};

class TutorialConfigs {
 public:
  static constexpr const char* kAssetPath = "config/tutorials.json";
  // Far more than any real list; a bigger file is refused rather than read.
  static constexpr std::uintmax_t kMaxFileBytes = 256 * 1024;

  std::vector<std::shared_ptr<TutorialConfig>> configs;

  const TutorialConfig* Find(const std::string& id) const;

  // Never throws: a missing, oversized or unreadable file gives an empty list; a bad entry is logged
  // and left out, the others stay.
  static TutorialConfigs Load(const std::filesystem::path& file);
  static TutorialConfigs Parse(const std::string& text, const std::string& source);
};

}  // namespace game
