#pragma once
// The daily hint reward: one cell per day of the cycle (today's highlighted, earlier ones faded) and
// a claim button. The reward is paid when the popup closes, however it was closed, and only once per
// UTC day; whether it is due at all (new day, not in paper mode, hints under the cap) is the opener's
// call.
//
// Node names: "panel/txt_title", "panel/txt_reward", "panel/cells/DailyRewardCell_N" ("img_cell",
// "txt_day"), "panel/btn_claim".
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "popups/Popup.h"

namespace engine {
class Image;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine

namespace game {

class DailyRewardCell : public engine::Component {
 public:
  enum class State { Normal = 0, Today = 1, Received = 2 };
  static constexpr const char* kTemplateName = "DailyRewardCell";

  struct Parts {
    engine::Image* image = nullptr;
    engine::ui::Text* text = nullptr;
    auto Tie() { return std::tie(image, text); }
  };

  explicit DailyRewardCell(const Parts& parts) : _parts(parts) {}
  DailyRewardCell(const DailyRewardCell& o) : engine::Component(o), _parts(o._parts) {}

  void SetState(State state);
  void SetText(const std::string& text);
  State GetState() const { return _state; }
  const std::string& Text() const;

 protected:
  void OnCloned(const engine::CloneMap& map) override;

 private:
  Parts _parts;
  State _state = State::Normal;
};

class DailyRewardPopup : public Popup {
 public:
  // More days than this are not drawn (the cycle itself may be longer).
  static constexpr int kMaxCells = 14;

  struct Parts {
    engine::Node* panel = nullptr;
    engine::ui::Text* reward = nullptr;
    engine::Node* cells = nullptr;
    DailyRewardCell* cellTemplate = nullptr;
    engine::ui::Button* claim = nullptr;
    auto Tie() { return std::tie(panel, reward, cells, cellTemplate, claim); }
  };

  explicit DailyRewardPopup(const Parts& parts) : _parts(parts) {}
  // A copy makes cells of its own.
  DailyRewardPopup(const DailyRewardPopup& o) : Popup(o), _parts(o._parts) {}

  static DailyRewardPopup* Build(engine::Node* parent);

  // Hints per day of the cycle, taken from the hint configuration when the popup shows.
  std::vector<std::int32_t> dailyRewardHints;

  // Hints per day of the cycle from the hint configuration; the built-in list when it is empty.
  static std::vector<std::int32_t> RewardHints();

  void OnWillShow() override;
  void WarmShowTexts() override;
  void OnDidHide() override;
  std::vector<std::size_t> MissingParts() override;
  void OnClaimPressed();

  const std::vector<DailyRewardCell*>& Cells() const { return _cells; }

 protected:
  void Awake() override;
  void OnCloned(const engine::CloneMap& map) override;

 private:
  void EnsureCells(std::size_t count);
  void Pay();

  Parts _parts;
  std::vector<DailyRewardCell*> _cells;
};

}  // namespace game
