#pragma once
// The list of every tutorial, opened from the game screen's tips button. Tapping one shows its
// overlay inside the popup (the list fades away meanwhile); viewing a tip records nothing.
//
// Node names: "panel" (the list panel), "panel/txt_title", "panel/viewport/content" with one
// "TipSelectionCell" per tutorial (the template stays hidden), "panel/btn_close".
#include <functional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Node.h"
#include "popups/Popup.h"

namespace engine {
class CanvasGroup;
}

namespace game {

class TutorialConfig;
class TutorialConfigs;
class TutorialUI;

// One row of the list: a button and its label.
class TipSelectionCell : public engine::Component {
 public:
  static constexpr const char* kTemplateName = "TipSelectionCell";
  TipSelectionCell() = default;
  TipSelectionCell(const TipSelectionCell&) = default;

  void SetText(const std::string& text);
  void SetOnClick(std::function<void()> action);
};

class TipsSelectionPopup : public Popup {
 public:
  TipsSelectionPopup() = default;
  TipsSelectionPopup(const TipsSelectionPopup& o) : Popup(o) {}

  static TipsSelectionPopup* Build(engine::Node* parent);

  void OnTutorialClicked(const TutorialConfig& config);
  void OnWillShow() override;
  void OnDidHide() override;

  // The overlay opened from the list, while it is open.
  TutorialUI* OpenTutorial() const;
  // The list rows, in tutorial order.
  std::vector<TipSelectionCell*> Cells() const;

 protected:
  void Awake() override;

 private:
  // Rows for the registered tutorials; made again when that list changed.
  void FindNodes();
  void MakeCells();
  void SetPanelVisible(bool visible);

  engine::CanvasGroup* _canvasGroupPanel = nullptr;
  engine::NodeHandle _content;
  engine::NodeHandle _cellTemplate;
  engine::NodeHandle _openTutorial;
  const TutorialConfigs* _cellsFor = nullptr;
  std::size_t _cellsCount = 0;
  bool _found = false;
};

}  // namespace game
