/*
 * Applies a player's fills, marks, hints and undo steps to the cell grid inside the saved game
 * record, then tells the view and the signal hub what changed. SetLevel must have run with a real
 * level first, since the grid is indexed by that level's size. An action clamps its range, walks
 * it while collecting cells in _changed and undo entries in _step, adds automatic marks for normal
 * fills, and closes with CommitStep. Saving, the completion test and the view refresh follow. Undo
 * and redo replay the stored entries directly instead of passing through the fill and mark
 * handlers.
 */
#include "puzzle/GameRules.h"

#include <algorithm>
#include <utility>

#include "base/Log.h"
#include "base/Saturating.h"
#include "game/Signals.h"
#include "data/DataSystem.h"
#include "records/RemoteConfigData.h"
#include "records/UserInventoryData.h"
#include "data/UserRateData.h"
#include "data/UserSettingData.h"
#include "puzzle/GameUtils.h"
#include "puzzle/LineRules.h"
#include "puzzle/UserGameData.h"

namespace game {

namespace {

// The board before any level is set: no cells, so every rule operation is a no-op.
std::unique_ptr<LevelRuntimeData> EmptyLevel() { return std::make_unique<LevelRuntimeData>(platform::Picture{}); }

}  // namespace

GameRecords GameRecords::From(DataSystem& data) {
  return GameRecords{data.Get<UserGameData>(), data.Get<UserInventoryData>(), data.Get<UserRateData>(),
                     data.Get<UserSettingData>(), data.Get<RemoteConfigData>()};
}

// Both pointers fall back to members of this object, so neither is null afterwards and the other
// methods call through them without a check.
GameRules::GameRules(GameRecords records, IGameView* view, IRandomSource* random)
    : _records(records),
      _view(view ? view : &_nullView),
      _random(random ? random : &_ownRandom),
      _level(EmptyLevel()) {}

GameRules::GameRules(DataSystem& data, IGameView* view, IRandomSource* random)
    : GameRules(GameRecords::From(data), view, random) {}

GameRules::~GameRules() = default;

void GameRules::SetView(IGameView* view) { _view = view ? view : &_nullView; }

void GameRules::SetRandomSource(IRandomSource* random) { _random = random ? random : &_ownRandom; }

void GameRules::SetLevel(LevelConfigPtr level) {
  // The id is read before the pointer is moved into the runtime data on the next line; the other
  // order would read an empty pointer.
  _levelId = level ? level->id : std::string();
  _level = std::make_unique<game::LevelRuntimeData>(std::move(level));
  _won = false;
  // Sized once per level, one flag per row and one per column, so CheckingAutoFill only has to
  // reset them.
  _rowExamined.assign(_level->size.y, false);
  _columnExamined.assign(_level->size.x, false);
}

// The grid is stored row first, so y comes before x. There is no bounds check: callers pass
// clamped cells, or history cells that CheckHistory has compared with the board.
CellState& GameRules::State(Vector2Int c) { return _records.game.cellStates[c.y][c.x]; }

// No separate lost flag is kept, so raising the hearts in OnContinue is enough to end the loss.
bool GameRules::IsLost() const { return _records.game.heart <= 0; }

int GameRules::GetNewGameHeart() const { return _records.remoteConfig.ingameHeart.GetNewGame(_level->size); }

int GameRules::GetRewardHeart() const { return _records.remoteConfig.ingameHeart.GetReward(_level->size); }

void GameRules::SaveGame() { _records.game.Save(); }

// ---------------------------------------------------------------- starting a level

void GameRules::NewGame(LevelConfigPtr level) {
  // Has to come first: the heart count, the grid dimensions and the id below are all taken from
  // the new level.
  SetLevel(std::move(level));
  auto& game = _records.game;
  game.levelId = _levelId;
  game.heart = GetNewGameHeart();
  game.cellStates.assign(_level->size.y, std::vector<CellState>(_level->size.x, CellState::Unfilled));
  game.undoSteps.clear();
  game.redoSteps.clear();
  // Lines without any clue are finished from the start; that is no action to take back.
  CheckingAutoFillAllBoard();
  // The marks just made were recorded in _step; left there, they would be mixed with later
  // entries.
  _step.clear();
  SaveGame();
}

bool GameRules::ResumeGame(LevelConfigPtr level) {
  auto& game = _records.game;
  const std::string id = level ? level->id : std::string();
  if (!game.HasSavedGame() || game.levelId != id) {
    base::Log::Warning("[GameRules] No saved game of level {0}, starting a new one", id);
    NewGame(std::move(level));
    return false;
  }
  SetLevel(std::move(level));
  const auto& size = _level->size;
  bool fits = static_cast<int>(game.cellStates.size()) == size.y;
  for (const auto& row : game.cellStates) fits = fits && static_cast<int>(row.size()) == size.x;
  if (!fits || !HasBoard()) {
    // An old or damaged save would index past the board; the level itself is still playable.
    base::Log::Warning("[GameRules] Saved grid of level {0} does not match its {1}x{2} board, starting a new game", id,
                       size.x, size.y);
    // The parameter was already moved into SetLevel, so the level is taken back from the runtime
    // data. NewGame receives its own copy of the pointer, which keeps the level alive while
    // SetLevel replaces _level.
    NewGame(_level->levelConfig);
    return false;
  }
  // Files written before hearts were kept at 0 may hold -1.
  if (game.heart < 0) game.heart = 0;
  // Runs only once the grid is known to fit, because it measures the history against the same
  // board size.
  CheckHistory();
  return true;
}

// ---------------------------------------------------------------- filling

void GameRules::HandleFill(Vector2Int start, Vector2Int end) {
  // The board test comes before the clamping, as an empty board has no cell to clamp to. After a
  // win the level stays loaded, so _won is what stops further input.
  if (!HasBoard() || _won) return;
  start = GameUtils::BoundChecking(start, _level->size);
  end = GameUtils::BoundChecking(end, _level->size);
  if (_records.setting.paperMode) {
    FillCellsPaperMode(start, end);
    HandleFillPaperMode();
  } else {
    HandleFillNormal(FillCells(start, end));
  }
}

// Only unfilled cells are touched, so a drag passes over marks and over earlier wrong cells
// without paying for them again. With four unfilled cells whose picture is full, full, empty,
// full, the first two become Filled, the third Wrong, the fourth stays as it was and the result is
// true.
bool GameRules::FillCells(Vector2Int start, Vector2Int end) {
  _changed.clear();
  _step.clear();
  bool hitWrong = false;
  GameUtils::WalkRange(start, end, [&](Vector2Int c) {
    CellState& state = State(c);
    if (state != CellState::Unfilled) return true;
    _changed.push_back(c);
    if (_level->IsColor(c.x, c.y)) {
      state = CellState::Filled;
      Record(c, CellState::Unfilled, CellState::Filled);
      return true;
    }
    // The wrong cell joins _changed so the view redraws it, but it is not passed to Record; that
    // is why undo leaves it in place.
    state = CellState::Wrong;
    hitWrong = true;
    return false;
  });
  return hitWrong;
}

void GameRules::HandleFillNormal(bool hitWrong) {
  // Cells marked automatically, then the ones the player changed; kept buffers, no allocation.
  _refresh.clear();
  // The marks go to a second buffer because _changed is being read as a span, and growing it
  // meanwhile could move its storage. This runs before CommitStep so that the marks land in the
  // same undo step as the fill that caused them.
  CheckingAutoFill(_changed, _refresh);
  CommitStep();
  auto& game = _records.game;
  if (!hitWrong) {
    if (!_changed.empty()) SaveGame();
    if (IsBoardCompleted()) {
      WinGame();
    } else {
      SignalHub::Emit(FillCorrectSignal{});
    }
  } else {
    // However long the range, one wrong action costs one heart: the walk stopped at it. A game
    // already at 0 (resumed after a loss) stays at 0.
    game.heart = std::max(0, game.heart - 1);
    _view->ShowHeart(game.heart, true);
    if (game.heart <= 0) {
      base::Log::Info("Game over!");
      _view->OnGameLost();
      SignalHub::Emit(LoseGameSignal{_level->size.y, _levelId});
    } else {
      SignalHub::Emit(FillIncorrectSignal{});
    }
    // Saved after the heart is taken, so the stored game holds both the wrong cell and its cost.
    SaveGame();
  }
  _refresh.insert(_refresh.end(), _changed.begin(), _changed.end());
  _view->RefreshCells(_refresh);
}

// Appends to _changed and _step without clearing them; the caller does that first. Cells in other
// states are passed over and the walk goes on to the end of the range.
void GameRules::ReplaceInRange(Vector2Int start, Vector2Int end, CellState from, CellState to) {
  GameUtils::WalkRange(start, end, [&](Vector2Int c) {
    CellState& state = State(c);
    if (state == from) {
      state = to;
      _changed.push_back(c);
      Record(c, from, to);
    }
    return true;
  });
}

void GameRules::FillCellsPaperMode(Vector2Int start, Vector2Int end) {
  _changed.clear();
  _step.clear();
  // The start cell decides for the whole range and is read before anything changes. Dragging over
  // blind, unfilled, blind erases both blind fills; starting on an unfilled cell fills the
  // unfilled ones and keeps existing blind fills.
  const bool erase = State(start) == CellState::BlindFilled;
  const CellState from = erase ? CellState::BlindFilled : CellState::Unfilled;
  const CellState to = erase ? CellState::Unfilled : CellState::BlindFilled;
  ReplaceInRange(start, end, from, to);
}

// Compared with a normal fill, no heart is at stake and no line is marked, since either would
// reveal whether the blind fills are right.
void GameRules::HandleFillPaperMode() {
  CommitStep();
  _view->RefreshCellsPaperMode(_changed);
  if (!_changed.empty()) SaveGame();
  if (IsBoardCompleted()) {
    WinGame();
  } else {
    SignalHub::Emit(FillCorrectSignal{});
  }
}

// ---------------------------------------------------------------- marking

void GameRules::HandleMark(Vector2Int start, Vector2Int end) {
  if (!HasBoard() || _won) return;
  start = GameUtils::BoundChecking(start, _level->size);
  end = GameUtils::BoundChecking(end, _level->size);
  _changed.clear();
  _step.clear();
  const CellState first = State(start);
  // Starting on an automatic mark also selects erasing, but only UserMarked cells are then
  // replaced; automatic marks in the range remain.
  const bool unmark = first == CellState::UserMarked || first == CellState::AutoMarked;
  const CellState from = unmark ? CellState::UserMarked : CellState::Unfilled;
  const CellState to = unmark ? CellState::Unfilled : CellState::UserMarked;
  ReplaceInRange(start, end, from, to);
  CommitStep();
  if (!_changed.empty()) SaveGame();
  SignalHub::Emit(MarkSignal{});
  _view->RefreshMarkedCells(_changed);
}

// ---------------------------------------------------------------- automatic marking

void GameRules::MarkRowAuto(int y, std::vector<Vector2Int>& changed) {
  auto& row = _records.game.cellStates[y];
  for (int x = 0; x < _level->size.x; ++x) {
    if (GameUtils::CanAutoFill(row[x])) {
      // Recorded before the assignment, because the old state is read from the cell itself: undo
      // must know whether it was unfilled or marked by the player.
      Record({x, y}, row[x], CellState::AutoMarked);
      row[x] = CellState::AutoMarked;
      changed.push_back({x, y});
    }
  }
}

void GameRules::MarkColumnAuto(int x, std::vector<Vector2Int>& changed) {
  auto& states = _records.game.cellStates;
  for (int y = 0; y < _level->size.y; ++y) {
    if (GameUtils::CanAutoFill(states[y][x])) {
      Record({x, y}, states[y][x], CellState::AutoMarked);
      states[y][x] = CellState::AutoMarked;
      changed.push_back({x, y});
    }
  }
}

std::vector<Vector2Int> GameRules::CheckingAutoFill(std::span<const Vector2Int> cells) {
  std::vector<Vector2Int> changed;
  CheckingAutoFill(cells, changed);
  return changed;
}

// The flags make each line be tested once per call: five filled cells side by side cost one row
// test and five column tests.
void GameRules::CheckingAutoFill(std::span<const Vector2Int> cells, std::vector<Vector2Int>& changed) {
  const auto& setting = _records.setting;
  if (setting.paperMode || !setting.autoFillX || !HasBoard()) return;
  std::fill(_rowExamined.begin(), _rowExamined.end(), false);
  std::fill(_columnExamined.begin(), _columnExamined.end(), false);
  const auto& game = _records.game;
  for (const Vector2Int c : cells) {
    // Must precede the flag lookups, which index by these coordinates unchecked.
    if (c.x < 0 || c.y < 0 || c.x >= _level->size.x || c.y >= _level->size.y) continue;
    if (!_rowExamined[c.y]) {
      _rowExamined[c.y] = true;
      if (LineRules::IsRowCompleted(*_level, game, c.y)) MarkRowAuto(c.y, changed);
    }
    if (!_columnExamined[c.x]) {
      _columnExamined[c.x] = true;
      if (LineRules::IsColumnCompleted(*_level, game, c.x)) MarkColumnAuto(c.x, changed);
    }
  }
}

std::vector<Vector2Int> GameRules::CheckingAutoFillAllBoard() {
  // The diagonal (i, i), held at the last row or column once the shorter side runs out, touches every
  // row and every column of any board and never a line outside it.
  const auto& size = _level->size;
  // On a board 3 wide and 5 high this gives n = 5 and the cells (0,0), (1,1), (2,2), (2,3), (2,4),
  // which reach all 3 columns and all 5 rows.
  const int n = std::max(size.x, size.y);
  std::vector<Vector2Int> diagonal;
  diagonal.reserve(n);
  for (int i = 0; i < n; ++i) diagonal.push_back({std::min(i, size.x - 1), std::min(i, size.y - 1)});
  return CheckingAutoFill(diagonal);
}

// ---------------------------------------------------------------- completion, win, continue

bool GameRules::IsBoardCompleted() const {
  const auto& game = _records.game;
  // Comparing totals is enough here, because a normal fill sets Filled only on cells that belong
  // to the picture.
  if (!_records.setting.paperMode) return game.TotalFill() == _level->totalFill;
  // Paper mode checks nothing until here: the blind fills must be exactly the picture.
  for (int y = 0; y < _level->size.y; ++y) {
    for (int x = 0; x < _level->size.x; ++x) {
      // Fails both ways: on a picture cell without a blind fill and on a blind fill outside the
      // picture. Marks count as not filled.
      if (_level->IsColor(x, y) != (game.cellStates[y][x] == CellState::BlindFilled)) return false;
    }
  }
  return true;
}

void GameRules::WinGame() {
  base::Log::Info("Game completed");
  // Set before anything is handed out, so fills, marks, undo and redo are refused from here on,
  // including the remaining fills of a hint that completed the board.
  _won = true;
  _view->OnGameWon();
  auto& inventory = _records.inventory;
  inventory.AddCompletedLevel(_levelId);
  inventory.Save();
  auto& rate = _records.rate;
  ++rate.winGame;
  rate.Save();
  _records.game.Clear();
  SaveGame();
  _view->StartResultSequence();
  // Uses the id and size held by this object, since the saved record has been cleared by now.
  SignalHub::Emit(WinGameSignal{_level->size.y, _levelId});
}

void GameRules::OnContinue() {
  auto& game = _records.game;
  // A negative count is lifted to 0 first so the reward counts in full: -1 with a reward of 2
  // gives 2, not 1.
  game.heart = base::SaturatingAdd(std::max(0, game.heart), GetRewardHeart());
  SaveGame();
  _view->ShowHeart(game.heart, false);
}

// ---------------------------------------------------------------- hints

void GameRules::OnHint() {
  auto& inventory = _records.inventory;
  if (inventory.hint <= 0) {
    _view->OfferHint();
    return;
  }
  // The hint is deducted and saved ahead of the fills, which then do their own saving through
  // HandleFill.
  inventory.AddHints(-1);
  inventory.Save();

  std::vector<Vector2Int> candidates;
  const auto& states = _records.game.cellStates;
  for (int y = 0; y < _level->size.y; ++y) {
    for (int x = 0; x < _level->size.x; ++x) {
      if (_level->IsColor(x, y) && states[y][x] != CellState::Filled) candidates.push_back({x, y});
    }
  }
  const int n = _records.remoteConfig.ingameHint.GetFilling(_level->size);
  // A hint's fills are paid for: undo never takes them back.
  _hintFilling = true;
  for (int i = 0; i < n && !candidates.empty(); ++i) {
    // The result is used directly as an index, so a random source must return a value below the
    // second argument.
    const int pick = _random->Range(0, static_cast<int>(candidates.size()));
    const Vector2Int c = candidates[pick];
    HandleFill(c, c);
    // Removing the cell keeps it from being drawn twice, and lets the loop end early when fewer
    // cells remain than the hint grants.
    candidates.erase(candidates.begin() + pick);
  }
  _hintFilling = false;
  _view->ShowHint(inventory.hint);
}

// ---------------------------------------------------------------- undo and redo

void GameRules::Record(Vector2Int c, CellState before, CellState after) {
  // Four integers per change, in the order x, y, before, after: filling the unfilled cell (3,1)
  // appends 3, 1, 0, 1. Replay and CheckHistory depend on this layout, and so do saved games.
  _step.insert(_step.end(), {c.x, c.y, static_cast<std::int32_t>(before), static_cast<std::int32_t>(after)});
}

void GameRules::CommitStep() {
  auto& game = _records.game;
  // An action that changed nothing keeps the redo history. A hint's fill does drop it, although it
  // adds no undo step of its own.
  if (!_changed.empty()) game.redoSteps.clear();
  // A fill whose very first change is a wrong cell leaves _step empty, so no empty step is stored;
  // CheckHistory would reject one.
  if (!_step.empty() && !_hintFilling) {
    if (game.undoSteps.size() >= kMaxHistory) game.undoSteps.erase(game.undoSteps.begin());
    // Copied rather than moved, so _step keeps its memory for the next action.
    game.undoSteps.push_back(_step);
  }
  _step.clear();
  PublishHistory();
}

bool GameRules::CanUndo() const { return HasBoard() && !_won && !_records.game.undoSteps.empty(); }

bool GameRules::CanRedo() const { return HasBoard() && !_won && !_records.game.redoSteps.empty(); }

bool GameRules::Undo() { return Replay(true); }

bool GameRules::Redo() { return Replay(false); }

// Takes the newest step from one history, applies it and puts it on the other. Automatic marks
// come back from the recorded entries, not from testing the lines again, and hearts are not
// touched.
bool GameRules::Replay(bool undo) {
  if (undo ? !CanUndo() : !CanRedo()) return false;
  auto& game = _records.game;
  auto& from = undo ? game.undoSteps : game.redoSteps;
  auto& to = undo ? game.redoSteps : game.undoSteps;
  std::vector<std::int32_t> step = std::move(from.back());
  from.pop_back();
  _changed.clear();
  const int n = static_cast<int>(step.size() / 4);
  for (int k = 0; k < n; ++k) {
    // Undo walks the step backwards, so a cell changed twice ends in its first state.
    const std::int32_t* e = &step[4 * static_cast<std::size_t>(undo ? n - 1 - k : k)];
    const Vector2Int c{e[0], e[1]};
    const auto before = static_cast<CellState>(e[2]);
    const auto after = static_cast<CellState>(e[3]);
    CellState& state = State(c);
    // A cell a hint changed since keeps the hint's state.
    if (state != (undo ? after : before)) continue;
    state = undo ? before : after;
    _changed.push_back(c);
  }
  // The step crosses over whole, even if some of its cells were skipped, so the opposite call can
  // still try them all.
  to.push_back(std::move(step));
  SaveGame();
  _view->RefreshCellsReplayed(_changed, _records.setting.paperMode);
  PublishHistory();
  // Replaying does not go through HandleFill, so completion has to be tested here as well.
  if (IsBoardCompleted()) WinGame();
  return true;
}

// Replay uses stored coordinates as indices and casts stored numbers to cell states, so both are
// checked once at resume. On a board 5 wide, an entry 5, 1, 0, 1 fails because x may be at most 4.
void GameRules::CheckHistory() {
  auto& game = _records.game;
  const auto& size = _level->size;
  auto fits = [&](const std::vector<std::vector<std::int32_t>>& steps) {
    for (const auto& step : steps) {
      if (step.empty() || step.size() % 4 != 0) return false;
      for (std::size_t i = 0; i < step.size(); i += 4) {
        if (step[i] < 0 || step[i] >= size.x || step[i + 1] < 0 || step[i + 1] >= size.y) return false;
        for (std::size_t j = i + 2; j < i + 4; ++j) {
          if (step[j] < static_cast<std::int32_t>(CellState::Unfilled) ||
              step[j] > static_cast<std::int32_t>(CellState::BlindFilled))
            return false;
        }
      }
    }
    return true;
  };
  // One bad step in either list discards both.
  if (!fits(game.undoSteps) || !fits(game.redoSteps)) {
    base::Log::Warning("[GameRules] The saved undo history of level {0} does not fit its board; dropped", _levelId);
    game.undoSteps.clear();
    game.redoSteps.clear();
  }
  for (auto* steps : {&game.undoSteps, &game.redoSteps}) {
    // The newest steps are at the back, so the surplus is cut from the front: of 620 steps the
    // first 120 go.
    if (steps->size() > kMaxHistory) steps->erase(steps->begin(), steps->end() - kMaxHistory);
  }
}

void GameRules::PublishHistory() { _view->ShowHistory(CanUndo(), CanRedo()); }

}  // namespace game
