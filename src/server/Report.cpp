/*
 * Turns stored telemetry rows into two text reports, one per day and one per build. For the daily
 * one, JoinInstalls can first rename anonymous senders and sort again, then BuildReport makes a
 * single pass and FormatReport prints the totals. That pass remembers what the current player last
 * did, so its rows must be grouped by player and in order of arrival. The crash report only counts
 * and keeps a latest entry, so it needs no order.
 */
#include "server/Report.h"

#include <algorithm>
#include <ctime>
#include <tuple>
#include <set>
#include <sstream>

namespace server {
namespace {

// Gives the UTC date a row is counted under, from the device's time if that lies between 30 days
// before and one day after arrival, else from the arrival time. A device clock reset to 1970
// therefore lands on the day its row came in.
std::string Day(const TelemetryRow& row) {
  const std::int64_t received = row.receivedMicros / 1000000;
  // A device clock more than a day ahead or a month behind is not believed.
  std::int64_t t = row.clientTime;
  if (t > received + 86400 || t < received - 30 * 86400) t = received;
  const std::time_t seconds = static_cast<std::time_t>(t);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  return text;
}

}  // namespace

std::map<std::string, DayReport> BuildReport(const std::vector<TelemetryRow>& rows) {
  std::map<std::string, DayReport> days;
  std::map<std::string, std::set<std::string>> players;
  // pack: the level list last shown; winPack: the pack the game named for the next win.
  std::string player, pack, winPack, lastOffer;
  for (const TelemetryRow& row : rows) {
    // A new player starts with no remembered screen, pack or offer, so one player's win is not
    // credited to the pack another had open.
    if (row.player != player) {
      player = row.player;
      pack.clear();
      winPack.clear();
      lastOffer.clear();
    }
    if (row.kind != "event") continue;
    const std::string day = Day(row);
    DayReport& report = days[day];
    // A set, so a player with many events in a day counts once.
    players[day].insert(row.player);
    const std::string& name = row.name;
    if (name == "screen_view" && row.value.starts_with("ingame-")) {
      // Drops the 7 characters of "ingame-", so "ingame-cats" leaves "cats".
      pack = row.value.substr(7);
    } else if (name == "win_pack") {
      winPack = row.value;
    } else if (name == "win_game") {
      const std::string& named = winPack.empty() ? pack : winPack;
      ++report.winsPerPack[named.empty() ? "(unknown)" : named];
      // The named pack holds for one win only; a later win without a new name falls back to the
      // screen's pack, which is kept.
      winPack.clear();
    } else if (name == "lose_game") {
      ++report.losses;
    } else if (name == "ad_reward_continue_ready" || name == "ad_reward_hint_ready") {
      lastOffer = name;
    } else if (name == "ad_reward_shown") {
      ++report.adsShown;
      if (lastOffer == "ad_reward_continue_ready") ++report.continues;
      // An offer is used up by the video that follows it, so a second video without a new offer
      // adds to the ads but not to the continues.
      lastOffer.clear();
    } else if (name.starts_with("reach_milestone_")) {
      // The number starts after the 16 characters of the prefix, so "reach_milestone_50" counts
      // under 50. std::stoi throws when there is no number or it does not fit an int, and such a
      // row is skipped.
      try {
        ++report.milestones[std::stoi(name.substr(16))];
      } catch (const std::exception&) {
      }
    }
  }
  for (auto& [day, report] : days) report.players = players[day].size();
  return days;
}

// A pair of install a1 and player p7 turns rows of "install:a1" into "player:p7". If an install is
// paired twice, the later pair wins.
std::vector<TelemetryRow> JoinInstalls(std::vector<TelemetryRow> rows,
                                       const std::vector<std::pair<std::string, std::string>>& joins) {
  std::map<std::string, std::string> players;
  for (const auto& [install, player] : joins) players["install:" + install] = "player:" + player;
  for (TelemetryRow& row : rows) {
    if (const auto it = players.find(row.player); it != players.end()) row.player = it->second;
  }
  // Renaming breaks the grouping BuildReport relies on, so the rows are sorted again; the position
  // orders rows that arrived in the same microsecond.
  std::stable_sort(rows.begin(), rows.end(), [](const TelemetryRow& a, const TelemetryRow& b) {
    return std::tie(a.player, a.receivedMicros, a.position) < std::tie(b.player, b.receivedMicros, b.position);
  });
  return rows;
}

std::string FormatReport(const std::map<std::string, DayReport>& days) {
  std::ostringstream out;
  if (days.empty()) out << "No analytics events stored.\n";
  for (const auto& [day, r] : days) {
    out << day << "\n";
    out << "  players     " << r.players << "\n";
    out << "  wins       ";
    if (r.winsPerPack.empty()) out << " 0";
    bool first = true;
    // The label before the list is one column short, because the first item brings its own space
    // and later ones a comma.
    for (const auto& [pack, wins] : r.winsPerPack) {
      out << (first ? " " : ", ") << pack << " " << wins;
      first = false;
    }
    out << "\n";
    out << "  losses      " << r.losses << "\n";
    out << "  continues   " << r.continues << "\n";
    out << "  ads shown   " << r.adsShown << "\n";
    out << "  milestones ";
    if (r.milestones.empty()) out << " none";
    first = true;
    for (const auto& [count, reached] : r.milestones) {
      out << (first ? " " : ", ") << count << " x" << reached;
      first = false;
    }
    out << "\n";
  }
  return out.str();
}

std::map<std::string, BuildCrashes> BuildCrashReport(const std::vector<TelemetryRow>& rows) {
  std::map<std::string, BuildCrashes> builds;
  for (const TelemetryRow& row : rows) {
    if (row.kind != "crash") continue;
    // Crash rows use the general fields in their own way: parameter holds the build, name the
    // cause and value the stack.
    BuildCrashes& build = builds[row.parameter.empty() ? "(unknown build)" : row.parameter];
    ++build.crashes;
    ++build.byCause[row.name];
    // With equal times the later row wins, and a first row with time 0 still gets its stack
    // stored.
    if (row.receivedMicros >= build.latestMicros) {
      build.latestMicros = row.receivedMicros;
      build.latestStack = row.value;
    }
  }
  return builds;
}

// Builds come out in the order of their names, as the map keeps them, not by time or number of
// crashes.
std::string FormatCrashReport(const std::map<std::string, BuildCrashes>& builds) {
  std::ostringstream out;
  out << "Crashes per build\n";
  if (builds.empty()) out << "  none\n";
  for (const auto& [build, b] : builds) {
    out << "  " << build << "\n";
    out << "    crashes     " << b.crashes << " (";
    bool first = true;
    for (const auto& [cause, count] : b.byCause) {
      out << (first ? "" : ", ") << cause << " " << count;
      first = false;
    }
    out << ")\n";
    out << "    latest stack " << b.latestStack << "\n";
  }
  return out.str();
}

}  // namespace server
