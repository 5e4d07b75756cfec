#pragma once
// The game screen's view of a won level: the picture rebuilt cell by cell in its colours inside the
// result frame, then the level's name on a ribbon, its fact texts, the evolution chain it belongs to
// and the next-level and level-list buttons fading in. A comet backdrop turns behind it.
//
//   auto* result = game::ResultUI::Create(canvasRoot);          // hidden until Show
//   result->btnNext->onClick.AddListener([&] { ... });          // the screen's navigation
//   co_await result->Show(levelData, *levelData.levelConfig);   // after VisualHelper::InitBoardSizes
//
// Show reads the layout helper, the catalogue and the player's records through the service locator
// (VisualHelper, GameLevelConfigs, DataSystem). The cells stay until the screen is left.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "board/CellUI.h"
#include "game/Vector2Int.h"
#include "engine/Component.h"
#include "engine/Node.h"
#include "engine/Routine.h"
#include "menus/LevelUI.h"

namespace engine {
class CanvasGroup;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace engine

namespace game {

class CometGenerator;
class LevelRuntimeData;
class VisualHelper;
struct LevelConfig;
struct LevelEvoConfig;

class ResultUI : public engine::Component {
 public:
  // The picture pops in over this long whatever its size.
  static constexpr float kPopInSeconds = 1.5f;
  static constexpr float kCellPopSeconds = 0.1f;
  static constexpr float kBoardFadeSeconds = 0.5f;
  static constexpr float kGroupFadeSeconds = 1;

  // Builds the view under parent, which must cover the layout space (a canvas root or a node
  // stretched over it).
  static ResultUI* Create(engine::Node* parent);
  ~ResultUI() override;

  // Shows the won level; a frame-stepped routine that ends when the last fades have started. Both
  // arguments must outlive the view's cells (the game screen keeps them for the level).
  engine::Routine Show(const LevelRuntimeData& levelData, const LevelConfig& config);
  // A tap during the sequence: stops Show and puts the view in its final state at once (picture,
  // name, facts, chain and working buttons). Safe whether Show has started, is running or is done.
  void ShowFinished(const LevelRuntimeData& levelData, const LevelConfig& config);
  // Steps of Show.
  void SetupEvoResult();
  // Builds the cells and starts their pop-in; returns when the last one starts, in seconds.
  float AnimateCellUIs();

  // The chain's levels: Completed when done, Unlocked once an earlier level is done, else Locked.
  static std::unordered_map<std::string, LevelEvoType> EvoTypes(
      const LevelEvoConfig& chain, const std::function<bool(const std::string&)>& isCompleted);
  // What the name text shows: the part after the first "/" (up to the next one) when there is one.
  static std::string DisplayName(const std::string& name);

  // Connected by the game screen to its navigation.
  engine::ui::Button* btnNext = nullptr;
  engine::ui::Button* btnList = nullptr;

  // Read access for the game screen, tools and tests.
  engine::Node* Content() const { return _content; }
  engine::CanvasGroup* BoardGroup() const { return _canvasGroupBoard; }
  engine::CanvasGroup* ButtonsGroup() const { return _canvasGroupButtons; }
  engine::CanvasGroup* NamesGroup() const { return _canvasGroupNames; }
  engine::CanvasGroup* EvoGroup() const { return _canvasGroupEvo; }
  engine::Node* CellRoot() const { return _tfRootCell; }
  engine::Node* Frame() const { return _frame; }
  engine::ui::Text* TextName() const { return _textName; }
  engine::ui::Text* TextFactTitle() const { return _textFactTitle; }
  engine::ui::Text* TextFactDesc() const { return _textFactDesc; }
  LevelEvoUI* EvoUI() const { return _levelEvoUI; }
  CometGenerator* Comets() const { return _comets; }
  // Null before AnimateCellUIs and outside the picture.
  CellUI* GetCellUI(Vector2Int index) const;

 private:
  // Stacks the texts and the chain row under the frame, skipping what is hidden.
  void LayoutColumn();
  void CentreChainRow(std::size_t levels);
  void ClearCells();
  void ResolveVisualHelper();
  // Everything Show sets up before its first fade.
  void Prepare(const LevelRuntimeData& levelData, const LevelConfig& config);
  void KillFades();

  engine::Node* _content = nullptr;
  engine::CanvasGroup* _canvasGroupBoard = nullptr;
  engine::CanvasGroup* _canvasGroupButtons = nullptr;
  engine::CanvasGroup* _canvasGroupNames = nullptr;
  engine::CanvasGroup* _canvasGroupEvo = nullptr;
  engine::Node* _tfRootCell = nullptr;
  engine::Node* _frame = nullptr;
  engine::Node* _ribbon = nullptr;
  engine::Node* _buttonRow = nullptr;
  engine::ui::Text* _textName = nullptr;
  engine::ui::Text* _textFactTitle = nullptr;
  engine::ui::Text* _textFactDesc = nullptr;
  LevelEvoUI* _levelEvoUI = nullptr;
  CometGenerator* _comets = nullptr;
  engine::Template _cellTemplate;

  const LevelRuntimeData* _levelData = nullptr;
  const LevelConfig* _levelConfig = nullptr;
  VisualHelper* _visualHelper = nullptr;
  std::unique_ptr<VisualHelper> _ownHelper;  // when no helper is registered
  std::vector<std::vector<CellUI*>> _cellUIs;
  bool _prepared = false;
};

}  // namespace game
