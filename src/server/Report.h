#pragma once
// `tessel-server report`: what the analytics events say, per day (UTC, by the device's clock unless
// that is far from the server's): players, wins per pack, losses, continues, ads shown, milestones.
// A win's pack is the one the win event names (parameter "pack"), or else the one of the game screen the
// player last opened ("ingame-<pack>"); a continue is
// a rewarded video shown while the player's last ad offer was the game-over one.
#include <map>
#include <string>
#include <vector>

#include "server/Storage.h"

namespace server {

struct DayReport {
  std::size_t players = 0;
  std::map<std::string, int> winsPerPack;
  int losses = 0;
  int continues = 0;
  int adsShown = 0;
  std::map<int, int> milestones;  // completed-level count -> players who reached it
};

// Rows ordered by player, then arrival (as IStorage::ReadAll gives them); days as "YYYY-MM-DD".
std::map<std::string, DayReport> BuildReport(const std::vector<TelemetryRow>& rows);
// The rows an install sent anonymously become its player's (install id -> player id), and all are put
// back in player, then arrival order: one person is one player from their first event on.
std::vector<TelemetryRow> JoinInstalls(std::vector<TelemetryRow> rows,
                                       const std::vector<std::pair<std::string, std::string>>& joins);
std::string FormatReport(const std::map<std::string, DayReport>& days);

// Crashes per build ("<version> build <id>", as the game's crash handler names it): how many, by what
// (a signal's name or "terminate"), and the stack of the latest, as module+offset for scripts/symbolise.
struct BuildCrashes {
  int crashes = 0;
  std::map<std::string, int> byCause;
  std::int64_t latestMicros = 0;
  std::string latestStack;
};
std::map<std::string, BuildCrashes> BuildCrashReport(const std::vector<TelemetryRow>& crashReportRows);
std::string FormatCrashReport(const std::map<std::string, BuildCrashes>& builds);

}  // namespace server
