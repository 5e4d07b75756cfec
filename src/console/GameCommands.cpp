/*
 * Gives the console its commands for the running game: levels, inventory, data, cloud, scenes and
 * popups. RegisterGameCommands enters the handlers in the console's table, and Execute later calls
 * one with the words after the command name. A handler usually checks its arguments, fetches what
 * it needs through the locator or the loaded scenes, acts, prints the outcome and returns "", or
 * else returns the error text. Those that edit the inventory, settings or saved game directly save
 * that record at once. sync goes on after its handler has returned: a routine downloads, merges,
 * saves and uploads, and reports by printing.
 */
#include "console/GameCommands.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "base/Locator.h"
#include "board/GameController.h"
#include "board/GameUI.h"
#include "console/DevConsole.h"
#include "console/LevelProgress.h"
#include "console/TouchCursorUI.h"
#include "core/MemCache.h"
#include "core/Runner.h"
#include "data/DataSystem.h"
#include "data/UserSettingData.h"
#include "engine/Node.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/ui/Text.h"
#include "menus/SettingPopup.h"
#include "platform/Files.h"
#include "popups/ConfirmPopup.h"
#include "popups/PopupSystem.h"
#include "popups/RatePrompt.h"
#include "puzzle/CatalogueCheck.h"
#include "puzzle/GameLevelConfigs.h"
#include "puzzle/UserGameData.h"
#include "records/RemoteConfigData.h"
#include "records/UserInventoryData.h"
#include "services/cloud/CrashReport.h"
#include "services/cloud/DownloadUserDataJob.h"
#include "services/cloud/UploadUserDataJob.h"
#include "services/cloud/UserDataProtocol.h"

namespace game {
namespace {

using Args = DevConsole::Args;

constexpr int kMaxGift = 1000;
// The error text in UserId spells this limit out as 128, so the two must change together.
constexpr std::size_t kMaxUserIdLength = 128;
// Used only to word the error of the scene command; whether a name is accepted is decided by
// SceneManager::IsRegistered.
constexpr const char* kSceneNames[] = {"MainMenu", "MainGame", "SplashScene", "StartScene"};

// The first active component of a type in the loaded scenes.
template <class T>
T* FindInScenes() {
  // The callback has no way to stop the walk, so the test on hit keeps later roots from replacing
  // the first match.
  T* hit = nullptr;
  engine::SceneManager::ForEachRoot([&](engine::Node* root) {
    if (!hit) hit = root->GetComponentInChildren<T>();
  });
  return hit;
}

// Returns null and fills in error when the records are missing, and leaves error alone otherwise.
// Commands ask on every run, because the console can be used before the records are loaded.
DataSystem* Records(std::string& error) {
  auto* data = base::Locator<DataSystem>::Instance();
  if (!data) error = "the records are not loaded yet";
  return data;
}

// Same contract as Records: a null result comes with the error text that the command can return as
// it is.
const GameLevelConfigs* Levels(std::string& error) {
  auto* levels = base::Locator<GameLevelConfigs>::Instance();
  if (!levels) error = "the level catalogue is not loaded yet";
  return levels;
}

// A whole number from 1 to kMaxGift.
bool Amount(const Args& a, int& n) {
  if (a.size() != 1) return false;
  try {
    // stoi stops at the first character that does not fit, so used shows whether the whole word
    // was a number: "12x" gives 12 with used 2 against a size of 3 and is refused. Words without a
    // number and numbers too big for an int throw, and are refused in the catch. After a refusal n
    // may already hold the rejected number.
    std::size_t used = 0;
    n = std::stoi(a[0], &used);
    return used == a[0].size() && n >= 1 && n <= kMaxGift;
  } catch (const std::exception&) {
    return false;
  }
}

// Keeps the printed line short: ten ids with the default limit give the first eight, then ", ...
// (10 in all)".
std::string JoinIds(const std::vector<std::string>& ids, std::size_t most = 8) {
  std::string s;
  for (std::size_t i = 0; i < ids.size() && i < most; ++i) s += (i ? ", " : "") + ids[i];
  if (ids.size() > most) s += ", ... (" + std::to_string(ids.size()) + " in all)";
  return s;
}

// --- levels

// Fills the board on screen through the rules, as the player's fills would: marked picture cells are
// unmarked first, paper mode's wrong fills are erased; the last fill wins the level.
std::string Finish(DevConsole& c, const Args& a) {
  if (!a.empty()) return "finish takes no arguments";
  GameController* game = FindInScenes<GameController>();
  if (!game) return "no level on screen; open one with: scene MainGame LEVEL";
  if (game->IsWon()) return "the level on screen is already won";
  if (game->IsLost()) return "the level on screen is lost; continue or replay it first";
  std::string error;
  DataSystem* data = Records(error);
  if (!data) return error;
  const bool paper = data->Get<UserSettingData>().paperMode;
  const LevelRuntimeData& level = game->LevelRuntimeData();
  const auto& states = game->UserGameData().cellStates;
  // Both loops test IsWon before each cell, so no further move is sent to the board once a fill
  // has won it.
  for (int y = 0; y < level.size.y && !game->IsWon(); ++y) {
    for (int x = 0; x < level.size.x && !game->IsWon(); ++x) {
      const Vector2Int cell{x, y};
      const bool color = level.IsColor(x, y);
      if (color && states[y][x] == CellState::UserMarked) game->HandleMark(cell, cell);
      // In paper mode a fill is sent where exactly one of the two holds: a picture cell not yet
      // filled, or an empty cell filled by mistake. Cells that already agree with the picture are
      // left alone, since a fill there would undo them.
      if (paper && (color != (states[y][x] == CellState::BlindFilled))) game->HandleFill(cell, cell);
    }
    // Paper mode has dealt with the row cell by cell above; the runs below are for the normal mode
    // only.
    if (paper) continue;
    // One fill per run of picture cells: a run holds no empty cell, so no heart is lost.
    for (int x = 0; x < level.size.x && !game->IsWon();) {
      if (!level.IsColor(x, y)) {
        ++x;
        continue;
      }
      int end = x;
      while (end + 1 < level.size.x && level.IsColor(end + 1, y)) ++end;
      // Both ends are inclusive. With picture cells at x = 1, 2, 3 and 5, the calls cover 1 to 3
      // and then 5 to 5, and x moves on to one past each run.
      game->HandleFill({x, y}, {end, y});
      x = end + 1;
    }
  }
  // The controller's rules decide the win, not the end of the loops, so success is reported only
  // when it says so.
  if (!game->IsWon()) return "the board did not complete";
  c.Print("finished " + game->LevelId());
  return {};
}

std::string Complete(DevConsole& c, const Args& a) {
  if (a.size() != 1) return "complete wants one LEVEL, PACK, CHAIN or all";
  std::string error;
  const GameLevelConfigs* levels = Levels(error);
  // The records are asked for only when the catalogue is there, so error keeps the first failure
  // and the single null test below covers both.
  DataSystem* data = levels ? Records(error) : nullptr;
  if (!data) return error;
  const auto selection = LevelProgress::Select(*levels, a[0]);
  if (!selection.error.empty()) return selection.error;
  auto& inventory = data->Get<UserInventoryData>();
  // added holds the ids that were newly completed, so a selection that was already done is neither
  // saved nor counted again.
  const auto added = LevelProgress::Complete(*levels, inventory, selection.ids);
  if (added.empty()) {
    c.Print(selection.what + ": already completed");
    return {};
  }
  inventory.Save();
  c.Print(selection.what + ": completed " + std::to_string(added.size()) + " level(s): " + JoinIds(added));
  return {};
}

std::string Reset(DevConsole& c, const Args& a) {
  if (a.size() != 1) return "reset wants one LEVEL, PACK, CHAIN or all";
  std::string error;
  const GameLevelConfigs* levels = Levels(error);
  DataSystem* data = levels ? Records(error) : nullptr;
  if (!data) return error;
  // Handled before Select, as this goes through the settings popup's own action instead of
  // LevelProgress. The catalogue and the records must still be loaded, because the tests above
  // come first.
  if (a[0] == "all") {
    // What the settings popup's clear-progress action does: the solved levels go, here and in the
    // cloud copy, and the menu opens afresh.
    c.Print("all progress cleared");
    SettingPopup::ClearProgress();
    return {};
  }
  const auto selection = LevelProgress::Select(*levels, a[0]);
  if (!selection.error.empty()) return selection.error;
  auto& inventory = data->Get<UserInventoryData>();
  // Returns the ids really taken out; when there are none, the record is left unsaved.
  const auto removed = LevelProgress::Reset(*levels, inventory, selection.ids);
  if (removed.empty()) {
    c.Print(selection.what + ": nothing to reset");
    return {};
  }
  inventory.Save();
  c.Print(selection.what + ": reset " + std::to_string(removed.size()) + " level(s): " + JoinIds(removed));
  return {};
}

// --- inventory and game

std::string Hints(DevConsole& c, const Args& a) {
  int n = 0;
  if (!Amount(a, n)) return "hints wants a number from 1 to " + std::to_string(kMaxGift);
  std::string error;
  DataSystem* data = Records(error);
  if (!data) return error;
  auto& inventory = data->Get<UserInventoryData>();
  // Lowering the old count before adding caps the total at 1000000 and keeps the sum from
  // overflowing: 999990 hints and a gift of 100 give 999900 + 100.
  inventory.hint = std::min(inventory.hint, 1000000 - n) + n;
  inventory.Save();
  // The record is already saved; this only refreshes the number on screen, if a game screen is
  // loaded.
  if (GameUI* ui = FindInScenes<GameUI>()) ui->UpdateHint(inventory.hint);
  c.Print("hints: " + std::to_string(inventory.hint));
  return {};
}

std::string Hearts(DevConsole& c, const Args& a) {
  int n = 0;
  if (!Amount(a, n)) return "hearts wants a number from 1 to " + std::to_string(kMaxGift);
  std::string error;
  DataSystem* data = Records(error);
  if (!data) return error;
  GameController* game = FindInScenes<GameController>();
  auto& saved = data->Get<UserGameData>();
  // With a board on screen its own state decides, and only a won one is refused, so a lost game
  // can still get hearts. Without a board there must be a saved game to hold them.
  if (game ? game->IsWon() : !saved.HasSavedGame()) return "no game in progress to give hearts to";
  // Capped like the hints, and a count below zero is lifted to zero first, so the gift counts in
  // full: -1 and a gift of 3 give 3 hearts.
  saved.heart = std::max(0, std::min(saved.heart, 1000000 - n)) + n;
  saved.Save();
  if (GameUI* ui = FindInScenes<GameUI>()) ui->UpdateHeart(saved.heart, true);
  c.Print("hearts: " + std::to_string(saved.heart));
  return {};
}

// --- content and data

// The catalogue as `tessel-levels export-json` prints it, into <data root>/exports/NAME.
std::string Export(DevConsole& c, const Args& a) {
  if (a.size() > 1) return "export takes at most one file name";
  const std::string name = a.empty() ? "catalogue.json" : a[0];
  // Only a plain name: the file lands in the exports folder and nowhere else.
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\:") != std::string::npos)
    return "export wants a plain file name, without folders";
  std::string error;
  const GameLevelConfigs* levels = Levels(error);
  if (!levels) return error;
  const std::filesystem::path folder = platform::Files::DataRoot() / "exports";
  std::error_code ec;
  // The error code form does not throw, and ec is not looked at: without the folder the file below
  // can't be opened, and the stream test after the write reports that.
  std::filesystem::create_directories(folder, ec);
  const std::filesystem::path file = folder / name;
  // An earlier export of the same name is replaced, and binary mode keeps line ends the same on
  // every platform.
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << CatalogueCheck::ToJson(*levels).dump(2) << "\n";
  if (!out) return "can not write " + file.string();
  c.Print("catalogue written to " + file.string());
  return {};
}

std::string Remote(DevConsole& c, const Args& a) {
  if (!a.empty()) return "remote takes no arguments";
  std::string error;
  DataSystem* data = Records(error);
  if (!data) return error;
  // Print splits the text at its newlines, so a serialized form of several lines takes as many
  // output lines, and each one also goes to the log.
  c.Print(data->DataSerializer().Serialize(data->Get<RemoteConfigData>()));
  return {};
}

void CollectTexts(const engine::Node& node, DevConsole& c, int& count) {
  // Returning here skips the whole subtree, not just this node, as the children are visited
  // further down. Leaving out nodes named "console" keeps their texts from being listed.
  if (!node.ActiveInHierarchy() || node.Name() == "console") return;
  if (const auto* text = node.GetComponent<engine::ui::Text>(); text && !text->GetText().empty()) {
    std::string shown = text->PlainText();
    // One output line per text.
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    c.Print(node.Path() + ": " + shown);
    ++count;
  }
  // A parent's text is printed before those of its children, and count is shared by the whole
  // walk, so the total covers all scene roots.
  for (const auto& child : node.Children()) CollectTexts(*child, c, count);
}

std::string Texts(DevConsole& c, const Args& a) {
  if (a.size() > 1) return "texts takes at most one level id";
  if (a.size() == 1) {
    std::string error;
    const GameLevelConfigs* levels = Levels(error);
    if (!levels) return error;
    auto level = levels->GetLevelConfig(a[0]);
    if (!level) return "no level \"" + a[0] + "\"";
    // A level without one of these texts still gets its line, with nothing after the label.
    c.Print("name: " + level->name.value_or(""));
    c.Print("fact title: " + level->factTitle.value_or(""));
    c.Print("fact: " + level->factDesc.value_or(""));
    return {};
  }
  int count = 0;
  engine::SceneManager::ForEachRoot([&](engine::Node* root) { CollectTexts(*root, c, count); });
  c.Print(std::to_string(count) + " text(s) on screen");
  return {};
}

// --- account and cloud

bool UsableUserId(const std::string& id) {
  // The ranges below are spelled out so that only ASCII letters and digits pass, whatever the
  // locale.
  if (id.empty() || id.size() > kMaxUserIdLength) return false;
  for (char ch : id) {
    const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' ||
                    ch == '_' || ch == '.';
    if (!ok) return false;
  }
  return true;
}

std::string UserId(DevConsole& c, const Args& a) {
  if (a.size() > 1) return "userid takes at most one id";
  std::string error;
  DataSystem* data = Records(error);
  if (!data) return error;
  auto& settings = data->Get<UserSettingData>();
  if (a.empty()) {
    const std::string id = settings.userStoreId.value_or("");
    // On screen in full, in the log only masked.
    c.Print(id.empty() ? "user id: none (not signed in)" : "user id: " + id, false);
    base::Log::Info("[Console] user id: {0}", id.empty() ? std::string("none") : cloud::MaskedId(id));
    return {};
  }
  // Must come before the check of the id, which would accept "clear" as a valid one; the word can
  // therefore never be set as an id.
  if (a[0] == "clear") {
    settings.userStoreId.reset();
    settings.Save();
    c.Print("user id cleared");
    return {};
  }
  if (!UsableUserId(a[0])) return "a user id is 1 to 128 letters, digits, '-', '_' or '.'";
  settings.userStoreId = a[0];
  settings.Save();
  // The service still asks for this player's own signed token, which only its sign-in gives.
  c.Print("user id set to " + cloud::MaskedId(a[0]) + "; the cloud accepts it only for the signed-in player");
  return {};
}

// The running synchronisations' jobs: kept here rather than in routine frames, so a routine that
// stops never destroys a job from inside the scheduler.
std::vector<std::shared_ptr<core::CoroutineJob>>& SyncJobs() {
  // Lives until the program ends, so a job stays alive even when the routine waiting for it has
  // gone.
  static std::vector<std::shared_ptr<core::CoroutineJob>> jobs;
  return jobs;
}

template <class T>
std::shared_ptr<T> KeepJob(std::shared_ptr<T> job) {
  // A count of 1 means that only this list still holds the job. A finished job whose routine has
  // not let go of it has a count of at least 2 and stays. Clearing happens only when another job
  // is added, so the last finished ones remain until the next sync.
  std::erase_if(SyncJobs(), [](const auto& j) { return j->IsComplete() && j.use_count() == 1; });
  SyncJobs().push_back(job);
  return job;
}

// Download, merge, save and upload once now, as the boot's synchronisation does; the outcome is
// printed when the service has answered.
engine::Routine SyncNow(DevConsole* c, std::string userId) {
  // The id is used here only to label crash reports; neither job below is given it.
  if (auto* crash = base::Locator<ICrashReport>::Instance()) crash->SetUserId(userId);
  auto download = KeepJob(std::make_shared<DownloadUserDataJob>());
  co_await download->StartAndWait();
  // Stopping here matters: an upload without the merge could replace cloud progress that this
  // device has never seen.
  if (!download->Response) {
    c->Print("error: sync: the cloud copy could not be read; nothing was sent");
    co_return;
  }
  // Looked up again instead of being passed in, because the wait above may span many frames and
  // the records may be gone by then.
  auto* data = base::Locator<DataSystem>::Instance();
  if (!data) co_return;
  auto& inventory = data->Get<UserInventoryData>();
  // An answer without data is not a failure: it means nothing is stored yet, and the upload below
  // still runs to create the first copy.
  if (download->Response->data) {
    inventory.Merge(*download->Response->data);
    // Saved before the upload, so the merged levels are kept on the device even if sending them
    // fails.
    inventory.Save();
    c->Print("sync: merged the cloud copy (" + std::to_string(download->Response->data->completedLevelIds.size()) +
             " completed levels)");
  } else {
    c->Print("sync: no cloud copy yet");
  }
  auto upload = KeepJob(std::make_shared<UploadUserDataJob>(true));
  co_await upload->StartAndWait();
  // An upload counts only when the service answered and the answer says it succeeded; a missing
  // answer and a refusal give the same error line.
  if (upload->Response && upload->Response->success) {
    c->Print("sync: uploaded " + std::to_string(inventory.completedLevelIds.size()) + " completed levels");
  } else {
    c->Print("error: sync: the upload failed");
  }
}

// Returns "" as soon as the routine is started, so Execute reports success. Later failures show up
// only as "error: sync:" lines in the output and do not set LastError.
std::string Sync(DevConsole& c, const Args& a) {
  if (!a.empty()) return "sync takes no arguments";
  std::string error;
  DataSystem* data = Records(error);
  if (!data) return error;
  const std::string id = data->Get<UserSettingData>().userStoreId.value_or("");
  if (id.empty()) return "no account id: sign in from the settings first (or set one with userid)";
  if (!cloud::ServiceBaseUrl()) return "no cloud-save address in the deployment settings";
  c.Print("sync: started");
  // SyncNow takes the id by value, as it keeps running after this function's local has gone. The
  // console is passed by pointer and must outlive the routine.
  core::Runner::StartCoroutine(SyncNow(&c, id));
  return {};
}

// --- screens and popups

std::string Scene(DevConsole& c, const Args& a) {
  if (a.empty() || a.size() > 2) return "scene wants NAME [LEVEL]";
  // The scene and the level are both checked before anything is stored or loaded, so a mistyped
  // command leaves the current scene as it is.
  if (!engine::SceneManager::IsRegistered(a[0])) {
    std::string names;
    for (const char* n : kSceneNames) names += (names.empty() ? "" : ", ") + std::string(n);
    return "no scene \"" + a[0] + "\"; the scenes are " + names;
  }
  if (a.size() == 2) {
    std::string error;
    const GameLevelConfigs* levels = Levels(error);
    if (!levels) return error;
    if (!levels->GetLevelConfig(a[1])) return "no level \"" + a[1] + "\"";
    // Where the menus put the level they open.
    core::MemCache::Set(core::MemCache::kSelectLevelId, a[1]);
  }
  // Comes after the level id is stored, so that the new scene can find it when it starts.
  engine::SceneManager::Load(a[0]);
  c.Print("loading " + a[0] + (a.size() == 2 ? " with " + a[1] : ""));
  return {};
}

PopupSystem* Popups(std::string& error) {
  auto* popups = base::Locator<PopupSystem>::Instance();
  if (!popups) error = "the popup system is not loaded yet";
  return popups;
}

std::string Rate(DevConsole& c, const Args& a) {
  if (a.size() > 1 || (a.size() == 1 && a[0] != "new" && a[0] != "old")) return "rate takes new, old or nothing";
  std::string error;
  PopupSystem* popups = Popups(error);
  // The records are needed even when new or old is given, although only the bare command reads the
  // configuration.
  DataSystem* data = popups ? Records(error) : nullptr;
  if (!data) return error;
  // The format the remote configuration chooses, as the game's own prompt does.
  const bool useNew = a.empty() ? data->Get<RemoteConfigData>().rate.useNewFormat : a[0] == "new";
  if (useNew) {
    popups->Show<AskRateGamePopup>();
  } else {
    popups->Show<RateGamePopup>();
  }
  c.Print(std::string("rating popup shown (") + (useNew ? "new" : "old") + " format)");
  return {};
}

std::string TestPopup(DevConsole& c, const Args& a) {
  std::string error;
  PopupSystem* popups = Popups(error);
  if (!popups) return error;
  std::string message;
  // Split has already dropped the spaces between the words, so they are joined again with one
  // space each; quoting the text keeps its own spacing.
  for (const std::string& word : a) message += (message.empty() ? "" : " ") + word;
  ConfirmPopup::Data data;
  data.message = message.empty() ? "A test popup from the console." : message;
  data.yesString = "OK";
  data.noString = std::string("Cancel");
  // Runs when the button is pressed, long after this function has returned. It holds the console
  // by reference, so the console must outlive the popup.
  data.onYes = [&c] { c.Print("test popup: OK"); };
  data.onNo = [&c] { c.Print("test popup: Cancel"); };
  popups->Show<ConfirmPopup>().data = data;
  c.Print("test popup shown");
  return {};
}

}  // namespace

// Calling this again replaces the commands of the same names instead of adding them twice. The
// order here is the order in which help lists them, after the built-in help and clear.
void RegisterGameCommands(DevConsole& console, TouchCursorUI* cursor) {
  console.Register({"finish", "finish", "fills the level on screen, which wins it with its win sequence", Finish});
  console.Register({"complete", "complete LEVEL|PACK|CHAIN|all",
                    "marks levels completed (and the levels their pack opens before them); sync sends them", Complete});
  console.Register({"reset", "reset LEVEL|PACK|CHAIN|all",
                    "forgets completed levels (and those their pack opens after them); all clears all progress",
                    Reset});
  console.Register({"export", "export [NAME]",
                    "writes the catalogue as JSON (as tessel-levels export-json) to exports/NAME", Export});
  console.Register({"remote", "remote", "prints the remote configuration data", Remote});
  console.Register({"texts", "texts [LEVEL]", "prints the texts on screen, or a level's name and facts", Texts});
  console.Register({"userid", "userid [ID|clear]", "prints or sets the account id cloud save uses", UserId});
  console.Register({"sync", "sync", "synchronises the progress with the cloud copy now", Sync});
  console.Register({"rate", "rate [new|old]", "shows the rating popup", Rate});
  console.Register({"popup", "popup [TEXT]", "shows a test popup", TestPopup});
  console.Register({"hints", "hints N", "gives N hints", Hints});
  console.Register({"hearts", "hearts N", "gives N hearts to the game in progress", Hearts});
  console.Register(
      {"scene", "scene NAME [LEVEL]", "opens a scene (MainMenu, MainGame...), MainGame with LEVEL", Scene});
  // Without a cursor object the command is not registered at all, so it is missing from help and
  // completion too. The handler keeps the bare pointer, so the cursor must live as long as the
  // console can run commands.
  if (cursor) {
    console.Register({"cursor", "cursor [on|off]", "switches the screen-recording cursor (a marker under every finger)",
                      [cursor](DevConsole& c, const Args& a) -> std::string {
                        if (a.size() > 1 || (a.size() == 1 && a[0] != "on" && a[0] != "off"))
                          return "cursor takes on, off or nothing";
                        // Without an argument the command toggles; the message below reads the
                        // state back from the cursor instead of repeating the request.
                        cursor->SetOn(a.empty() ? !cursor->IsOn() : a[0] == "on");
                        c.Print(std::string("recording cursor ") + (cursor->IsOn() ? "on" : "off"));
                        return {};
                      }});
  }
}

}  // namespace game
