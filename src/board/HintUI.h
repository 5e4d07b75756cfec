#pragma once
// One clue view: the run lengths of a row (side by side, right-aligned towards the board) or a column
// (stacked, bottom-aligned towards the board) on a background whose colour tells the clue's state.
#include <cstdint>
#include <span>
#include <vector>

#include "board/VisualConfigs.h"
#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Recycler.h"
#include "puzzle/HintData.h"

namespace engine::ui {
class Text;
}

namespace game {

// How a clue's background looks. Selecting is transient: restoring it brings back the last other state.
enum class HintUIState : std::int32_t { Normal = 0, Selecting = 1, Disable = 2, Wrong = 3 };

class HintUI : public engine::Component {
 public:
  explicit HintUI(bool isVertical) : _isVertical(isVertical) {}

  // Builds the numbers for the line's runs. The node's rect must already have its final size.
  // background: what shows the state, when not the node's own graphic (made when it has none).
  void Setup(std::span<const HintData> hintData, const HintUIConfig& config, const VisualConfigs& visualConfigs,
             engine::Graphic* background = nullptr);

  void SetState(HintUIState state);
  void RestoreState() { SetState(_lastState); }
  // All numbers greyed (true) or opaque (false), colours kept.
  void SetTextState(bool completion);
  // Greys one number, once.
  void DisableText(int index);
  // Forgets the individually greyed numbers and makes every number opaque; the state stays.
  void Reset();
  // Back to an unfinished line (after an undo): normal background, every number at full strength.
  void Revive();

  bool IsVertical() const { return _isVertical; }
  HintUIState LastState() const { return _lastState; }
  bool IsDisable() const { return _isDisable; }
  engine::Color BackgroundColor() const;
  int NumberCount() const { return static_cast<int>(_texts.size()); }
  engine::ui::Text* Number(int index) const { return _texts[index]; }
  float NumberAlpha(int index) const;
  float FontSize() const { return _fontSize; }

 private:
  void SetAlpha(int index, float alpha);

  bool _isVertical;
  engine::Graphic* _image = nullptr;
  const VisualConfigs* _visualConfigs = nullptr;
  // Sixty clues per 30 x 30 board: their lists reuse the last board's blocks.
  std::vector<engine::ui::Text*, engine::recycle::Allocator<engine::ui::Text*>> _texts;
  std::vector<bool, engine::recycle::Allocator<bool>> _disableTextIndice;
  HintUIState _lastState = HintUIState::Normal;
  bool _isDisable = false;
  float _fontSize = 0;
};

}  // namespace game
