#pragma once
// The rules of play of one game: fills, marks, hearts, automatic marking of finished lines, paper
// mode, hints, continue, win and loss. They work on the level model and the persisted records only
// and hand every visible consequence to an IGameView, so they run without any screen.
//
// The game screen's GameController (board/GameController.h) derives from this class: it maps touches
// and the d-pad to cell ranges, calls HandleFill / HandleMark, and implements IGameView to drive the
// board view, the controls, the popups and the result sequence.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "game/Vector2Int.h"
#include "puzzle/CellState.h"
#include "puzzle/IGameView.h"
#include "puzzle/LevelConfig.h"
#include "puzzle/LevelRuntimeData.h"
#include "puzzle/RandomSource.h"

namespace game {

class DataSystem;
class UserGameData;
class UserInventoryData;
class UserRateData;
class UserSettingData;
class RemoteConfigData;

// The records the rules read and change: the data system's single instances, changed in place.
struct GameRecords {
  UserGameData& game;
  UserInventoryData& inventory;
  UserRateData& rate;
  UserSettingData& setting;
  RemoteConfigData& remoteConfig;

  static GameRecords From(DataSystem& data);
};

class GameRules {
 public:
  // Without a view the hand-overs go nowhere; without a random source hints draw from a seeded engine.
  explicit GameRules(GameRecords records, IGameView* view = nullptr, IRandomSource* random = nullptr);
  explicit GameRules(DataSystem& data, IGameView* view = nullptr, IRandomSource* random = nullptr);
  virtual ~GameRules();
  GameRules(const GameRules&) = delete;
  GameRules& operator=(const GameRules&) = delete;

  // Null restores the do-nothing view / the built-in random source. Not owned.
  void SetView(IGameView* view);
  void SetRandomSource(IRandomSource* random);

  // Starting a level. NewGame overwrites the saved game with a fresh grid of the level.
  void NewGame(LevelConfigPtr level);
  // Resumes the saved game on its level's record, keeping hearts (even 0) and grid. A saved game of
  // another level, or whose grid does not fit the level, is not resumable: a new game of the level
  // starts instead and false is returned.
  bool ResumeGame(LevelConfigPtr level);

  // Fill or mark the range from start towards end (one row or column after the controls' axis rule;
  // a rectangle otherwise). Indices outside the board are clamped onto it.
  void HandleFill(Vector2Int start, Vector2Int end);
  void HandleMark(Vector2Int start, Vector2Int end);

  // Marks the unfilled and user-marked cells of every finished line through the given cells; returns
  // the cells it changed. Does nothing in paper mode or with auto-marking off; cells off the board
  // are ignored.
  std::vector<Vector2Int> CheckingAutoFill(std::span<const Vector2Int> cells);
  // The same, appending to `changed`.
  void CheckingAutoFill(std::span<const Vector2Int> cells, std::vector<Vector2Int>& changed);
  // The same over every row and every column of the board.
  std::vector<Vector2Int> CheckingAutoFillAllBoard();

  bool IsBoardCompleted() const;
  // Records the win; called by the fill that completes the board.
  void WinGame();
  // After a watched rewarded video on the game-over popup: add the reward hearts, play on.
  void OnContinue();
  // Spends a hint on random missing cells, or offers more hints when none are left.
  void OnHint();

  // Takes back the player's last fill or mark, with the automatic marks it caused, or does it again.
  // Hearts and hints are never given back and a wrong cell stays wrong (its heart is spent). Hint
  // fills are no player action and are not taken back. False when there was nothing to do.
  bool Undo();
  bool Redo();
  bool CanUndo() const;
  bool CanRedo() const;
  // The most actions kept; the oldest are forgotten first.
  static constexpr std::size_t kMaxHistory = 500;

  int GetNewGameHeart() const;
  int GetRewardHeart() const;

  bool IsWon() const { return _won; }
  bool IsLost() const;

  const game::UserGameData& UserGameData() const { return _records.game; }
  const game::LevelRuntimeData& LevelRuntimeData() const { return *_level; }
  // The level id of the game on screen (the saved record's id is cleared by a win).
  const std::string& LevelId() const { return _levelId; }

 protected:
  GameRecords& Records() { return _records; }
  IGameView& View() { return *_view; }

 private:
  void SetLevel(LevelConfigPtr level);
  bool HasBoard() const { return _level->size.x > 0 && _level->size.y > 0; }
  CellState& State(Vector2Int c);

  // Normal fill: walk until the first wrong cell; true when it hit one.
  bool FillCells(Vector2Int start, Vector2Int end);
  void HandleFillNormal(bool hitWrong);
  void FillCellsPaperMode(Vector2Int start, Vector2Int end);
  // Every cell of the range in state `from` becomes `to` and joins the changed list.
  void ReplaceInRange(Vector2Int start, Vector2Int end, CellState from, CellState to);
  void HandleFillPaperMode();
  void MarkRowAuto(int y, std::vector<Vector2Int>& changed);
  void MarkColumnAuto(int x, std::vector<Vector2Int>& changed);
  void SaveGame();
  // A cell changed by the action under way; kept for its undo step unless a hint is filling.
  void Record(Vector2Int c, CellState before, CellState after);
  // Ends the action: its changes become one undo step and the redo history is dropped.
  void CommitStep();
  // Undo (true) or redo one step; the cells it changed go to the view.
  bool Replay(bool undo);
  // Drops a saved history that does not fit the board (an edited or damaged file).
  void CheckHistory();
  void PublishHistory();

  GameRecords _records;
  IGameView* _view;
  IRandomSource* _random;
  NullGameView _nullView;
  StdRandomSource _ownRandom;
  std::unique_ptr<game::LevelRuntimeData> _level;
  std::string _levelId;
  bool _won = false;

  // Reused by every operation so a drag's fill does not allocate once the board is warm.
  std::vector<Vector2Int> _changed;
  std::vector<Vector2Int> _refresh;
  std::vector<bool> _rowExamined;
  std::vector<bool> _columnExamined;
  std::vector<std::int32_t> _step;
  bool _hintFilling = false;
};

}  // namespace game
