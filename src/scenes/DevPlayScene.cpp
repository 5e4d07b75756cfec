/*
 * Builds a small playable scene around one level without the boot's job tree. DevServices supplies
 * the services it needs, BuildDevPlay lays out the board, a status line and a mode button, and
 * DevPlayUI connects them. Touches go from the dispatcher to a selection along one row or column,
 * and on release to GameRules, which reports back through the Refresh, Show and OnGame methods.
 * Open must succeed before there is a controller or a dispatcher.
 */
#include "scenes/DevPlayScene.h"

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "board/BoardUI.h"
#include "board/VisualConfigs.h"
#include "board/VisualHelper.h"
#include "base/Locator.h"
#include "base/Log.h"
#include "core/MemCache.h"
#include "data/DataSystem.h"
#include "engine/Canvas.h"
#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "platform/Assets.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "platform/Files.h"
#include "popups/ConfirmPopup.h"
#include "popups/PopupConfig.h"
#include "popups/PopupSystem.h"
#include "popups/PopupSystemJob.h"
#include "style/Style.h"
#include "puzzle/CatalogueLoader.h"
#include "puzzle/GameLevelConfigs.h"
#include "puzzle/GameUtils.h"
#include "puzzle/LevelTables.h"
#include "puzzle/UserGameData.h"

namespace game {
namespace {

// Opened when no level was selected, and also when the selected one cannot be opened.
constexpr const char* kDefaultLevel = "four-leaf";

// What the boot sequence will provide once it exists: found in the locator when registered, made
// here (once per process, the popup system once per application) when not.
struct DevServices {
  std::unique_ptr<DataSystem> data;
  std::optional<GameLevelConfigs> levels;
  std::unique_ptr<VisualConfigs> visualConfigs;
  std::unique_ptr<VisualHelper> visualHelper;
  engine::Ref<PopupSystem> popups;

  static DevServices& Get() {
    static DevServices services;
    return services;
  }

  // Runs at each build of the scene. The records, catalogue and layout configs are made only if
  // the locator has none, so a second run reuses the first run's objects.
  void Ensure() {
    if (!base::Locator<DataSystem>::Instance()) {
      data = std::make_unique<DataSystem>(platform::Files::DataRoot());
      data->Load();
      base::Locator<DataSystem>::Set(data.get());
    }
    if (!base::Locator<GameLevelConfigs>::Instance()) {
      levels = CatalogueLoader::Load(platform::AssetsRoot());
      // The tables are read before the catalogue is registered, so nobody finds it unfilled. If
      // loading fails nothing is registered, and Open then refuses each level.
      if (levels) {
        LevelTables::LoadAll(*levels);
        base::Locator<GameLevelConfigs>::Set(&*levels);
      }
    }
    if (!base::Locator<VisualConfigs>::Instance()) {
      visualConfigs = std::make_unique<VisualConfigs>(VisualConfigs::Load(platform::AssetsRoot() / "config/visual_configs.json"));
      base::Locator<VisualConfigs>::Set(visualConfigs.get());
    }
    // The screen can differ between runs in one process (tests), so the layout helper is made anew.
    visualHelper = std::make_unique<VisualHelper>(*base::Locator<VisualConfigs>::Instance());
    // The assignment above destroyed the helper of an earlier run, so the locator has to be moved
    // to the new one straight away.
    base::Locator<VisualHelper>::Set(visualHelper.get());
    PopupSystem* current = base::Locator<PopupSystem>::Instance();
    // Skipped while the registered system is the one kept in popups. Otherwise the job is run on
    // the spot, and its system is read right after Start.
    if (!current || current != popups.Get()) {
      PopupSystemJob job(PopupConfig::Load(platform::AssetsRoot() / "config/popups.json"), PopupSystemJob::CommonPopups());
      job.Start();
      popups = job.System();
    }
  }
};

// Both anchors share one point, so the node keeps a fixed size and does not stretch with its
// parent. Returning the node lets the call wrap Node::Create, as the status line does.
engine::Node* Place(engine::Node* node, engine::Vec2 anchor, engine::Vec2 position, engine::Vec2 size) {
  auto& rt = node->Rect();
  rt.anchorMin = rt.anchorMax = anchor;
  rt.anchoredPosition = position;
  rt.sizeDelta = size;
  return node;
}

void BuildDevPlay() {
  DevServices& services = DevServices::Get();
  // Comes before any node is made, because DevPlayUI below is given the layout helper that this
  // call creates.
  services.Ensure();

  engine::Node* root = engine::Node::Create("DevPlayCanvas");
  root->AddComponent<engine::Canvas>();
  engine::Node* background = engine::Node::Create("Background", root);
  background->Rect().Stretch();
  // Not a touch target: the board reads touches only where no control is under the finger.
  background->AddComponent<engine::SolidRect>(engine::Color{0.97f, 0.97f, 0.98f, 1})->raycastTarget = false;

  BoardUI* board = BoardUI::Create(root);

  engine::Node* statusNode = Place(engine::Node::Create("txt_status", root), {0.5f, 0}, {0, 330}, {1000, 70});
  auto* status = statusNode->AddComponent<engine::ui::Text>("", 44, style::kInk);
  status->alignment = engine::ui::TextAnchor::MiddleCenter;

  auto* modeButton = style::MakeButton(root, "btn_mode", "txt_mode", "Fill", style::kPrimary, {360, 130});
  Place(modeButton->Node(), {0.5f, 0}, {0, 180}, {360, 130});
  // The label is found by the name passed to MakeButton two statements earlier, so the two strings
  // must stay the same.
  auto* mode = modeButton->Node()->Find("txt_mode")->GetComponent<engine::ui::Text>();

  auto* ui = root->AddComponent<DevPlayUI>(board, services.visualHelper.get(), status, mode);
  modeButton->onClick.AddListener([ui] { ui->ToggleMode(); });
  const auto selected = core::MemCache::Get<std::string>(core::MemCache::kSelectLevelId);
  // If the default level fails as well, the scene stays up without a game: Update and the touch
  // handlers check for that.
  if (!ui->Open(selected && !selected->empty() ? *selected : kDefaultLevel)) ui->Open(kDefaultLevel);
}

}  // namespace

// Only stores the pointers; the controller and the dispatcher are made in Open.
DevPlayUI::DevPlayUI(BoardUI* board, VisualHelper* visualHelper, engine::ui::Text* status, engine::ui::Text* mode)
    : _board(board), _visualHelper(visualHelper), _status(status), _mode(mode) {}

DevPlayUI::~DevPlayUI() = default;

bool DevPlayUI::Open(const std::string& levelId) {
  auto* levels = base::Locator<GameLevelConfigs>::Instance();
  auto* data = base::Locator<DataSystem>::Instance();
  LevelConfigPtr config = levels ? levels->GetLevelConfig(levelId) : nullptr;
  // Checked before anything is replaced, so a refused level leaves the current game as it was.
  if (!data || !config || !config->spr) {
    base::Log::Error("[DevPlay] no playable level with id {0}", levelId);
    return false;
  }
  _controller = std::make_unique<GameRules>(*data, this);
  const auto& saved = data->Get<UserGameData>();
  // Only a saved game of this same level is resumed; for any other level id a new game starts.
  if (saved.HasSavedGame() && saved.levelId == levelId) {
    _controller->ResumeGame(config);
  } else {
    _controller->NewGame(config);
  }
  const LevelRuntimeData& level = _controller->LevelRuntimeData();
  // The helper is sized for this level first, because the touch handlers later turn positions into
  // cells through it.
  _visualHelper->InitBoardSizes(level.size);
  _board->Setup(level, _controller->UserGameData());
  // A new dispatcher for each opened level starts with only the handlers added here. It also drops
  // the Enable = false that OnGameWon set on the previous one.
  _touches = std::make_unique<TouchDispatcher>(*_visualHelper);
  // Only the width decides: a board 10 cells wide has no zoom, one 15 wide does.
  _touches->EnableMultiTouch = level.size.x > 10;
  _touches->OnTouchBegan.Add(base::Delegate<void(TouchEvent)>(this, &DevPlayUI::OnTouchBegan));
  _touches->OnDragMoved.Add(base::Delegate<void(TouchEvent)>(this, &DevPlayUI::OnDragMoved));
  // Drag end and touch end share one handler. The first to arrive clears _selecting, so a second
  // one for the same selection does nothing.
  _touches->OnDragEnded.Add(base::Delegate<void(TouchEvent)>(this, &DevPlayUI::OnTouchFinished));
  _touches->OnTouchEnded.Add(base::Delegate<void(TouchEvent)>(this, &DevPlayUI::OnTouchFinished));
  if (_touches->EnableMultiTouch) {
    _touches->OnMultiTouchBegan.Add(base::Delegate<void(MultiTouchEvent)>(_board, &BoardUI::OnZoomBegan));
    _touches->OnMultiTouchMoved.Add(base::Delegate<void(MultiTouchEvent)>(_board, &BoardUI::OnZoomMoved));
  }
  ShowHeart(_controller->UserGameData().heart, false);
  base::Log::Info("[DevPlay] Playing {0}", levelId);
  return true;
}

void DevPlayUI::Update() {
  if (_touches) _touches->Update();
}

// The mode is read again on release, so the setting at that moment decides between filling and
// marking.
void DevPlayUI::ToggleMode() {
  _filling = !_filling;
  _mode->SetText(_filling ? "Fill" : "Mark");
}

// Keeps a selection on one line by following the longer distance from the start. From (2, 3) to
// (5, 4) the distances are 3 and 1, so the end becomes (5, 3). A tie goes to the row: (4, 5)
// becomes (4, 3).
Vector2Int DevPlayUI::LockedEnd(Vector2Int cell) const {
  const int dx = std::abs(cell.x - _start.x);
  const int dy = std::abs(cell.y - _start.y);
  return dx >= dy ? Vector2Int{cell.x, _start.y} : Vector2Int{_start.x, cell.y};
}

void DevPlayUI::OnTouchBegan(TouchEvent e) {
  if (!_controller || _controller->IsWon() || !_visualHelper->IsInsideBoard(e.pos)) return;
  const Vector2Int size = _controller->LevelRuntimeData().size;
  // Start and end are the same cell at first, so a tap without a drag acts on that single cell.
  // The board's scalable rect goes into the lookup, which keeps it in step with zooming.
  _start = _end = GameUtils::BoundChecking(_visualHelper->GetCellIndex(e.pos, _board->GetScalableRect()), size);
  _selecting = true;
  _board->ShowFillSelection(_start, _end, _filling);
}

void DevPlayUI::OnDragMoved(TouchEvent e) {
  // With several fingers down the selection keeps its last end, so a zoom gesture does not stretch
  // it.
  if (!_selecting || _touches->IsMultiTouch()) return;
  const Vector2Int size = _controller->LevelRuntimeData().size;
  _end = LockedEnd(GameUtils::BoundChecking(_visualHelper->GetCellIndex(e.pos, _board->GetScalableRect()), size));
  _board->ShowFillSelection(_start, _end, _filling);
}

void DevPlayUI::OnTouchFinished(TouchEvent) {
  if (!_selecting) return;
  // Cleared before the rules run, since they can call back into this object.
  _selecting = false;
  _board->HideFillSelection();
  if (_filling) {
    _controller->HandleFill(_start, _end);
  } else {
    _controller->HandleMark(_start, _end);
  }
}

// GameRules calls these through the pointer passed to it in Open. Fills pass true for both board
// flags and marks pass false.
void DevPlayUI::RefreshCells(std::span<const Vector2Int> cells) { _board->UpdateCellUI(cells, true, true); }
void DevPlayUI::RefreshCellsPaperMode(std::span<const Vector2Int> cells) { _board->UpdateCellUIPaperMode(cells); }
void DevPlayUI::RefreshMarkedCells(std::span<const Vector2Int> cells) { _board->UpdateCellUI(cells, false, false); }

void DevPlayUI::ShowHeart(int heart, bool /*animate*/) {
  _heart = heart;
  _status->SetText("Hearts: " + std::to_string(heart));
}

// This scene has no hint control, so the count is ignored.
void DevPlayUI::ShowHint(int /*hint*/) {}

void DevPlayUI::OnGameLost() {
  auto* popups = base::Locator<PopupSystem>::Instance();
  if (!popups) return;
  ConfirmPopup::Data data;
  data.message = "Out of hearts";
  data.yesString = "Continue";
  data.noString = "Restart";
  // Continuing keeps the same controller, while the other answer goes through Open and gets a new
  // controller and dispatcher.
  data.onYes = [this] { _controller->OnContinue(); };
  data.onNo = [this] { Open(_controller->LevelId()); };
  popups->Show<ConfirmPopup>().data = data;
}

void DevPlayUI::OnGameWon() {
  // Stops input until another level is opened. Clearing _selecting as well means a selection still
  // in progress is not applied to the solved board.
  if (_touches) _touches->Enable = false;
  _selecting = false;
}

void DevPlayUI::StartResultSequence() {
  const auto* levels = base::Locator<GameLevelConfigs>::Instance();
  LevelConfigPtr config = levels ? levels->GetLevelConfig(_controller->LevelId()) : nullptr;
  // Falls back to the level id when the catalogue, the level or its name is missing.
  Notice("Solved: " + (config && config->name ? *config->name : _controller->LevelId()));
  _status->SetText("Solved");
}

void DevPlayUI::OfferHint() {}

void DevPlayUI::Notice(const std::string& text) {
  if (auto* popups = base::Locator<PopupSystem>::Instance()) popups->Show<NoticePopup>().data = text;
}

// Only registers the builder under the scene's name; services and nodes are made when BuildDevPlay
// runs.
void RegisterDevPlayScene() { engine::SceneManager::Register(kDevPlaySceneName, BuildDevPlay); }

}  // namespace game
