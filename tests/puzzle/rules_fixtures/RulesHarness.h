#pragma once
// A game controller on a real data system in a temporary folder, with a view and signal listeners
// that write everything they are told into one event list, so tests can check what happened and in
// which order:
//
//   "refresh 1,0 2,0"   normal refresh      "paper 1,0"     paper-mode refresh   "marks 0,0" mark refresh
//   "heart 4 anim"      heart display       "hint 3"        hint display         "offer" hint offer
//   "lost" "won" "result"                   "save game" "save inventory" "save rate"
//   "FillCorrect" "FillIncorrect" "Mark" "Win 5 id" "Lose 5 id"
//
// Grids are written as text, top row first: '.' Unfilled, '#' Filled, 'x' UserMarked, '!' Wrong,
// 'a' AutoMarked, 'b' BlindFilled.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/Log.h"
#include "game/Signals.h"
#include "data/DataSystem.h"
#include "records/RemoteConfigData.h"
#include "records/UserInventoryData.h"
#include "data/UserRateData.h"
#include "data/UserSettingData.h"
#include "puzzle/GameRules.h"
#include "puzzle/UserGameData.h"
#include "puzzle/rules_fixtures/TextLevels.h"

namespace fixtures {

inline char StateChar(game::CellState s) {
  switch (s) {
    case game::CellState::Unfilled: return '.';
    case game::CellState::Filled: return '#';
    case game::CellState::UserMarked: return 'x';
    case game::CellState::Wrong: return '!';
    case game::CellState::AutoMarked: return 'a';
    case game::CellState::BlindFilled: return 'b';
  }
  // Reached only by a value outside the enumerators. The switch has no default, so compilers can
  // warn when a new state is added without a character.
  return '?';
}

// The inverse of StateChar for the six known characters. Anything unknown becomes Unfilled just as
// '.' does, so a typing mistake in a grid raises no error.
inline game::CellState CharState(char c) {
  switch (c) {
    case '#': return game::CellState::Filled;
    case 'x': return game::CellState::UserMarked;
    case '!': return game::CellState::Wrong;
    case 'a': return game::CellState::AutoMarked;
    case 'b': return game::CellState::BlindFilled;
    default: return game::CellState::Unfilled;
  }
}

inline std::vector<std::string> GridText(const game::UserGameData& game) {
  std::vector<std::string> rows;
  for (const auto& row : game.cellStates) {
    std::string line;
    for (game::CellState s : row) line += StateChar(s);
    rows.push_back(line);
  }
  return rows;
}

// Replaces the dimensions along with the contents and checks neither against the level, so the
// caller has to pass rows that fit the picture.
inline void SetGrid(game::UserGameData& game, const std::vector<std::string>& rows) {
  game.cellStates.clear();
  for (const std::string& line : rows) {
    std::vector<game::CellState> row;
    for (char c : line) row.push_back(CharState(c));
    game.cellStates.push_back(row);
  }
}

// Puts a space before each cell: (1,0) and (2,0) give " 1,0 2,0". An empty list gives an empty
// string, so the event is then the bare word, such as "refresh".
inline std::string Cells(std::span<const game::Vector2Int> cells) {
  std::string text;
  for (const auto& c : cells) text += " " + std::to_string(c.x) + "," + std::to_string(c.y);
  return text;
}

class RecordingView final : public game::IGameView {
 public:
  explicit RecordingView(std::vector<std::string>& events) : _events(events) {}
  void RefreshCells(std::span<const game::Vector2Int> cells) override { _events.push_back("refresh" + Cells(cells)); }
  void RefreshCellsPaperMode(std::span<const game::Vector2Int> cells) override {
    _events.push_back("paper" + Cells(cells));
  }
  void RefreshMarkedCells(std::span<const game::Vector2Int> cells) override {
    _events.push_back("marks" + Cells(cells));
  }
  void ShowHeart(int heart, bool animate) override {
    // Without animation the event ends in "still", as in "heart 4 still", so a test can tell the
    // two kinds of update apart.
    _events.push_back("heart " + std::to_string(heart) + (animate ? " anim" : " still"));
  }
  void ShowHint(int hint) override { _events.push_back("hint " + std::to_string(hint)); }
  void OnGameLost() override { _events.push_back("lost"); }
  void OnGameWon() override { _events.push_back("won"); }
  void StartResultSequence() override { _events.push_back("result"); }
  void OfferHint() override { _events.push_back("offer"); }

 private:
  std::vector<std::string>& _events;
};

inline std::filesystem::path FreshTempDir(const std::string& stem) {
  // The counter separates calls within one process and the process id separates processes, so no
  // two live fixtures share a folder.
  static std::atomic<int> counter{0};
  auto dir = std::filesystem::temp_directory_path() /
             ("tessel-" + stem + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // An earlier process may have had the same id and left files behind, which would otherwise be
  // loaded as saved data.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

class RulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::Log::SetStderr(false);
    root = FreshTempDir("rules");
    data = std::make_unique<game::DataSystem>(root);
    data->Load();
    // Fixed here so that tests don't depend on the default settings; a test that needs other
    // values changes them through settings().
    settings().autoFillX = true;
    settings().paperMode = false;
    view = std::make_unique<RecordingView>(events);
    controller = std::make_unique<game::GameRules>(*data, view.get(), &random);
    // The listeners are attached after loading and construction, so nothing that happens up to
    // here is recorded.
    ListenToSaves();
    ListenToSignals();
  }

  void TearDown() override {
    controller.reset();
    data.reset();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  game::UserGameData& game() { return data->Get<game::UserGameData>(); }
  game::UserInventoryData& inventory() { return data->Get<game::UserInventoryData>(); }
  game::UserRateData& rate() { return data->Get<game::UserRateData>(); }
  game::UserSettingData& settings() { return data->Get<game::UserSettingData>(); }

  // A new game of the picture; the events of the set-up are dropped.
  void Start(const std::string& id, const std::vector<std::string>& picture) {
    controller->NewGame(MakeLevel(id, picture));
    events.clear();
  }

  // Replaces the grid (and hearts) of the game in progress.
  void Given(const std::vector<std::string>& grid, int heart = 5) {
    // Written straight into the record without a save, so Reload doesn't see this grid until
    // something saves the game.
    SetGrid(game(), grid);
    game().heart = heart;
    events.clear();
  }

  std::vector<std::string> Grid() { return GridText(game()); }

  int Count(const std::string& event) const {
    return static_cast<int>(std::count(events.begin(), events.end(), event));
  }

  // A second data system over the same folder: what a restart of the game would read.
  std::unique_ptr<game::DataSystem> Reload() {
    auto fresh = std::make_unique<game::DataSystem>(root);
    fresh->Load();
    return fresh;
  }

  std::filesystem::path root;
  std::unique_ptr<game::DataSystem> data;
  // The view keeps a reference to this list, so it is declared before the view and destroyed after
  // it.
  std::vector<std::string> events;
  std::unique_ptr<RecordingView> view;
  game::SequenceRandomSource random{{0}};
  std::unique_ptr<game::GameRules> controller;

 private:
  void ListenToSaves() {
    game().OnDataChanged.Add(base::Delegate<void()>(this, [this] { events.push_back("save game"); }));
    inventory().OnDataChanged.Add(base::Delegate<void()>(this, [this] { events.push_back("save inventory"); }));
    rate().OnDataChanged.Add(base::Delegate<void()>(this, [this] { events.push_back("save rate"); }));
  }

  void ListenToSignals() {
    using game::SignalHub;
    _signals += SignalHub::Bind<game::FillCorrectSignal>(
        this, [this](const game::FillCorrectSignal&) { events.push_back("FillCorrect"); });
    _signals += SignalHub::Bind<game::FillIncorrectSignal>(
        this, [this](const game::FillIncorrectSignal&) { events.push_back("FillIncorrect"); });
    _signals += SignalHub::Bind<game::MarkSignal>(this, [this](const game::MarkSignal&) { events.push_back("Mark"); });
    _signals += SignalHub::Bind<game::WinGameSignal>(this, [this](const game::WinGameSignal& s) {
      events.push_back("Win " + std::to_string(s.size) + " " + s.levelId);
    });
    _signals += SignalHub::Bind<game::LoseGameSignal>(this, [this](const game::LoseGameSignal& s) {
      events.push_back("Lose " + std::to_string(s.size) + " " + s.levelId);
    });
  }

  base::Connections _signals;
};

}  // namespace fixtures
