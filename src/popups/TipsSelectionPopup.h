#pragma once
// The list of every tutorial, opened from the game screen's tips button. Tapping one shows its
// overlay inside the popup (the list fades away meanwhile); viewing a tip records nothing.
//
// Node names: "panel" (the list panel), "panel/txt_title", "panel/viewport/content" with one
// "TipSelectionCell" per tutorial (the template stays hidden), "panel/btn_close".
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/Component.h"
#include "engine/Node.h"
#include "popups/Popup.h"

namespace engine {
class CanvasGroup;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine

namespace game {

class TutorialConfig;
class TutorialConfigs;
class TutorialUI;

// One row of the list: a button and its label.
class TipSelectionCell : public engine::Component {
 public:
  static constexpr const char* kTemplateName = "TipSelectionCell";
  struct Parts {
    engine::ui::Button* button = nullptr;
    engine::ui::Text* label = nullptr;
    auto Tie() { return std::tie(button, label); }
  };

  explicit TipSelectionCell(const Parts& parts) : _parts(parts) {}
  TipSelectionCell(const TipSelectionCell&) = default;

  void SetText(const std::string& text);
  void SetOnClick(std::function<void()> action);

 protected:
  void OnCloned(const engine::CloneMap& map) override;

 private:
  Parts _parts;
};

class TipsSelectionPopup : public Popup {
 public:
  struct Parts {
    engine::CanvasGroup* panel = nullptr;
    engine::Node* content = nullptr;
    TipSelectionCell* cellTemplate = nullptr;
    engine::ui::Button* close = nullptr;
    auto Tie() { return std::tie(panel, content, cellTemplate, close); }
  };

  explicit TipsSelectionPopup(const Parts& parts) : _parts(parts) {}
  // A copy makes rows of its own.
  TipsSelectionPopup(const TipsSelectionPopup& o) : Popup(o), _parts(o._parts) {}

  static TipsSelectionPopup* Build(engine::Node* parent);

  void OnTipPressed(const TutorialConfig& config);
  void OnClosePressed();
  void OnWillShow() override;
  void OnDidHide() override;
  std::vector<std::size_t> MissingParts() override;

  // The overlay opened from the list, while it is open.
  TutorialUI* OpenTutorial() const;
  // The list rows, in tutorial order.
  std::vector<TipSelectionCell*> Cells() const;

 protected:
  void Awake() override;
  void OnCloned(const engine::CloneMap& map) override;

 private:
  // Rows for the registered tutorials; made again when that list changed.
  void MakeCells();
  void SetPanelVisible(bool visible);

  Parts _parts;
  engine::NodeHandle _openTutorial;
  const TutorialConfigs* _cellsFor = nullptr;
  std::size_t _cellsCount = 0;
};

}  // namespace game
