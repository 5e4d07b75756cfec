// The game against a real tessel-server: remote values fetched at boot change the game, a won level
// reaches the server's report, and nothing is reported before the player accepted the consent panel.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "server/ServerProcess.h"
#include "support/TesselBinary.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The heart table served as remote config. The size 10 entry gives a new game 9 hearts, which the
// first test looks for as X9, and "rate" is left out on purpose so the same test can check that a
// stored value survives a partial document.
constexpr const char* kHeartsDocument =
    R"({"ingame_heart_configs": {"newGame": [{"size": 10, "heart": 9}], "reward": [{"size": 10, "heart": 4}]}})";

// StartServer comes first in each test: it starts the server, puts the port it reports into base,
// and has MakeAssets write that address into the settings the game reads. PlayAgainstServer then
// runs the game with those assets, and Report reads what the server stored under dir/server/data.
class TelemetryJourneyTest : public tessel_test::TesselBinaryTest {
 protected:
  // signedIn: the game's data folder holds a Tessel account made on this server beforehand, so the boot's
  // silent sign-in exchanges its secret for a token.
  void StartServer(const std::string& document, bool signedIn = false) {
    // The temporary stream closes at the end of the statement, so the whole document is on disk
    // before the server is started with its path.
    std::ofstream(dir / "remote_config.json") << document;
    server = std::make_unique<server::testing::ServerProcess>(
        dir / "server", std::vector<std::string>{"--remote-config", (dir / "remote_config.json").string()});
    // The port is known only once the server is up, so base and everything built from it have to
    // wait for this. The ASSERT macros need a function that returns void, hence no result from
    // StartServer.
    const int port = server->WaitForPort();
    ASSERT_GT(port, 0) << server->Output();
    base = "http://127.0.0.1:" + std::to_string(port);
    if (signedIn) {
      httplib::Client client("127.0.0.1", port);
      auto res = client.Post("/account/create", "{}", "application/json");
      // The result is tested before its status is read, because httplib gives an empty result when
      // no answer came.
      ASSERT_TRUE(res && res->status == 200);
      const json account = json::parse(res->body)["data"];
      // The game has not run yet in this dir, and opening a stream does not create missing
      // folders.
      fs::create_directories(dir / "data");
      std::ofstream(dir / "data/preferences.json") << json{
          {"TesselAccount_DeviceSecret", account["deviceSecret"]},
          {"TesselAccount_PlayerId", account["playerId"]}}.dump();
    }
    // Must stay after base is set, since the settings are written with it.
    MakeAssets();
  }

  // The build's assets, but with deployment settings that point at this test's server.
  void MakeAssets() {
    const fs::path source = fs::path(TESSEL_SOURCE_DIR) / "assets";
    assets = dir / "assets";
    fs::create_directories(assets / "config");
    // Everything but config is linked whole. The config folder has to be a real one, or the
    // settings written below would land in the source tree.
    for (const auto& entry : fs::directory_iterator(source))
      if (entry.path().filename() != "config")
        fs::create_directory_symlink(entry.path(), assets / entry.path().filename());
    // The other config files are linked one by one. Linking settings.json too would make the write
    // below go through the link and change the build's own file.
    for (const auto& entry : fs::directory_iterator(source / "config"))
      if (entry.path().filename() != "settings.json")
        fs::create_symlink(entry.path(), assets / "config" / entry.path().filename());
    // Starts from the build's settings, so only the four addresses differ from a normal run.
    json settings = Json(source / "config/settings.json");
    settings["cloudSaveBaseUrl"] = base;
    settings["remoteConfigUrl"] = base + "/remote_config";
    settings["analyticsUrl"] = base + "/analytics/events";
    settings["crashReportsUrl"] = base + "/crash_reports";
    std::ofstream(assets / "config/settings.json") << settings.dump(2);
  }

  int PlayAgainstServer(const std::string& script) { return PlayText(script, "--assets '" + assets.string() + "'"); }

  std::string Report() {
    // Errors are merged into the output, so a failing report command explains itself in the text
    // the tests print.
    const std::string command =
        server::testing::ServerBinary().string() + " report --data '" + (dir / "server/data").string() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string text;
    // A line longer than 255 characters arrives in pieces and is joined again by the append.
    char buffer[256];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    // If the command could not be started the text stays empty, and the tests fail on the words
    // they look for in it.
    if (pipe) ::pclose(pipe);
    return text;
  }

  // Held by the fixture for the whole test, so one server can take several game runs and its log
  // can be read after the game has quit.
  std::unique_ptr<server::testing::ServerProcess> server;
  std::string base;
  fs::path assets;
};

TEST_F(TelemetryJourneyTest, TheFetchedHeartTableGivesTenByTenLevelsTheNewCount) {
  // The script accepts the consent panel first, because the fetch waits for it, and then gives the
  // answer three seconds to arrive before a level is opened.
  StartServer(kHeartsDocument);
  ASSERT_EQ(PlayAgainstServer(R"({"wait": 1.0}
{"tapNode": "btn_accept"}
{"wait": 3.0}
{"tapNode": "topic_animals"}
{"wait": 1.0}
{"tapNode": "duck"}
{"wait": 1.5}
{"tapNode": "btn_close"}
{"wait": 0.8}
{"tapNode": "btn_claim"}
{"wait": 0.8}
{"expect": {"node": "txt_heart", "text": "X9"}}
{"shot": "hearts.png"}
{"quit": true}
)"),
            0)
      << output;
  const auto config = Record("Game.RemoteConfigData");
  ASSERT_TRUE(config.is_object());
  // The document's ingame_heart_configs is stored under the name ingameHeart, so this checks the
  // mapping as well as the values.
  EXPECT_EQ(config["ingameHeart"]["newGame"], json::parse(R"([{"size": 10, "heart": 9}])"));
  EXPECT_EQ(config["rate"]["minWinGame"], 20) << "keys the document leaves out keep their stored value";
  EXPECT_TRUE(fs::exists(dir / "data/telemetry/remote_config.json"));
}

// Signed in, so the reports carry the player's token and cloud save tells the crash reports who it is.
TEST_F(TelemetryJourneyTest, AWonLevelShowsInTheServersReport) {
  StartServer("{}", true);
  // Each drag keeps the second number of the cell names and runs along the first: 3 + 5 + 5 + 5 +
  // 3 = 21 cells in five strokes. The last wait leaves time for the win to play out before the
  // name is expected.
  ASSERT_EQ(PlayAgainstServer(R"({"wait": 1.0}
{"tapNode": "btn_accept"}
{"wait": 2.5}
{"tapNode": "topic_animals"}
{"wait": 1.0}
{"tapNode": "ladybug"}
{"wait": 1.5}
{"tapNode": "btn_close"}
{"wait": 0.8}
{"tapNode": "btn_claim"}
{"wait": 0.8}
{"drag": {"from": "Cell_1_0", "to": "Cell_3_0", "seconds": 0.2}}
{"frames": 2}
{"drag": {"from": "Cell_0_1", "to": "Cell_4_1", "seconds": 0.2}}
{"frames": 2}
{"drag": {"from": "Cell_0_2", "to": "Cell_4_2", "seconds": 0.2}}
{"frames": 2}
{"drag": {"from": "Cell_0_3", "to": "Cell_4_3", "seconds": 0.2}}
{"frames": 2}
{"drag": {"from": "Cell_1_4", "to": "Cell_3_4", "seconds": 0.2}}
{"frames": 2}
{"wait": 4.5}
{"expect": {"node": "txt_name", "text": "Ladybird"}}
{"quit": true}
)"),
            0)
      << output;
  const std::string report = Report();
  // The runs of spaces are part of the match, so a change to the report's column widths has to be
  // made here too.
  EXPECT_NE(report.find("players     1"), std::string::npos) << report;
  EXPECT_NE(report.find("wins        animals 1"), std::string::npos) << report << server->Output();
  // The log shows method, path and status; matching the 200 proves the server accepted the events,
  // not just that they were sent.
  EXPECT_NE(server->Output().find("POST /analytics/events 200"), std::string::npos) << server->Output();
  EXPECT_NE(server->Output().find("POST /crash_reports 200"), std::string::npos) << server->Output();
}

TEST_F(TelemetryJourneyTest, NothingLeavesTheDeviceBeforeConsent) {
  StartServer(kHeartsDocument);
  // Consent is never given in this run; the panel must still be waiting when the game quits.
  ASSERT_EQ(PlayAgainstServer(R"({"wait": 4.0}
{"expect": {"node": "btn_accept", "active": true}}
{"quit": true}
)"),
            0)
      << output;
  const std::string log = server->Output();
  // Searched without a status, so even a request the server refused would fail the test.
  EXPECT_EQ(log.find("POST /analytics/events"), std::string::npos) << log;
  EXPECT_EQ(log.find("POST /crash_reports"), std::string::npos) << log;
  EXPECT_EQ(log.find("GET /remote_config"), std::string::npos) << log;
  EXPECT_NE(Report().find("No analytics events stored."), std::string::npos);

  // The same install, consent accepted this time: now the reports go, so their absence above was the
  // consent's doing.
  ASSERT_EQ(PlayAgainstServer(R"({"wait": 1.0}
{"tapNode": "btn_accept"}
{"wait": 3.0}
{"quit": true}
)"),
            0)
      << output;
  EXPECT_NE(server->Output().find("GET /remote_config 200"), std::string::npos) << server->Output();
  // The user properties of the boot, at least.
  EXPECT_NE(server->Output().find("POST /analytics/events 200"), std::string::npos) << server->Output();
}

// A crash leaves a report behind; the next start (after consent) sends it, the server's report lists it
// under the build, and scripts/symbolise names the function that crashed from the build's debug info.
TEST_F(TelemetryJourneyTest, ACrashIsSentAtTheNextStartAndSymbolised) {
  StartServer("{}");
  const std::string options = "--assets '" + assets.string() + "'";
  // The crash must end the process with a non-zero status. Consent is not accepted in this run, so
  // the report stays in the pending file for the next one.
  ASSERT_NE(PlayText("{\"wait\": 1.0}\n{\"quit\": true}\n", options + " --crash-for-test segv"), 0) << output;
  const fs::path pending = dir / "data/telemetry/crashes.jsonl";
  ASSERT_TRUE(fs::exists(pending)) << output;
  // Parsing the stream as a single JSON value also proves that one report was written, since a
  // second line would make the parse throw. It is read now because the next run empties the file.
  const json report = json::parse(std::ifstream(pending));
  EXPECT_EQ(report["kind"], "crash");
  EXPECT_EQ(report["name"], "SIGSEGV");

  // The same data folder without the crash option: this is the start that sends the report.
  ASSERT_EQ(PlayText(R"({"wait": 1.0}
{"tapNode": "btn_accept"}
{"wait": 3.0}
{"quit": true}
)",
                     options),
            0)
      << output;
  // The file is emptied, not removed; file_size would throw if it were missing.
  EXPECT_EQ(fs::file_size(pending), 0u) << "queued, so not sent again";
  const std::string text = Report();
  EXPECT_NE(text.find("Crashes per build"), std::string::npos) << text;
  // The crash listed by the server must carry the same parameter as the one read from the pending
  // file.
  EXPECT_NE(text.find(report["parameter"].get<std::string>()), std::string::npos) << text;
  EXPECT_NE(text.find("crashes     1 (SIGSEGV 1)"), std::string::npos) << text << server->Output();

  std::ofstream(dir / "report.txt") << text;
  // The script reads the report from standard input and looks up its addresses in the binary that
  // crashed.
  const std::string command = "'" + std::string(TESSEL_SOURCE_DIR) + "/scripts/symbolise' --binary '" + exe.string() +
                              "' < '" + (dir / "report.txt").string() + "'";
  ASSERT_EQ(Run(command), 0) << output;
  // From here output holds the script's text: the function's name and a source position, which
  // only debug info can supply.
  EXPECT_NE(output.find("CrashBySegv()"), std::string::npos) << output;
  EXPECT_NE(output.find("CrashHandler.cpp:"), std::string::npos) << output;
  EXPECT_EQ(output.find("warning"), std::string::npos) << "the report names this binary's build id\n" << output;
}

}  // namespace
