// Remote config, analytics and crash reports over HTTP, in process, on SQLite: the served document and
// its checks, who may send, the limits, and the report built from what was stored.
#include <httplib.h>

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "data/DataTestUtil.h"
#include "server/ServerThread.h"
#include "server/HttpServer.h"
#include "server/RemoteConfigDocument.h"
#include "server/Report.h"
#include "server/Storage.h"
#include "server/TelemetryService.h"
#include "server/TokenAuthority.h"
#include "TestTokens.h"

namespace server::testing {
namespace {

using nlohmann::json;

// Runs the HTTP server on a thread of the test process, sends it requests over loopback and then
// looks into the storage directly. This one moment, 08:00 UTC on its day, feeds the service
// clocks, the tokens and the event times, so results do not depend on the real date. Config goes
// from a temp file through RemoteConfigDocument to the reply. Posted batches go through
// TelemetryService into IStorage, and the rows read back feed BuildReport and FormatReport.
constexpr std::int64_t kNow = 1'800'000'000;  // 2027-01-15

class TelemetryEndpointsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    documentFile = root.Path() / "remote_config.json";
    Write(R"({"rate_config": {"minWinGame": 10}})");
    document = std::make_unique<RemoteConfigDocument>(documentFile);
    ASSERT_TRUE(document->Reload());
    storage = OpenStorage(root.Path() / "data", "");
    tokens = std::make_unique<TokenAuthority>(KeyRing::FromKeys({key}), nullptr, TokenOptions{}, [] { return kNow; });
    cloud = std::make_unique<CloudService>(*storage, *tokens);
    telemetry =
        std::make_unique<TelemetryService>(*storage, *tokens, limits, ServiceLimits{}, [this] { return micros++; });
    HttpOptions options;
    options.threads = 4;
    options.maxBodyBytes = 16 * 1024;
    http = std::make_unique<HttpServer>(*cloud, options, telemetry.get(), document.get());
    port = running.Start(*http);
    ASSERT_GT(port, 0);
  }
  void TearDown() override { running.Stop(); }
  void Write(const std::string& text) { std::ofstream(documentFile) << text; }

  // Uses a new client for each request, so no connection or header carries over from one case to
  // the next.
  httplib::Result Post(const std::string& path, const json& body, const httplib::Headers& headers = {}) {
    httplib::Client client("127.0.0.1", port);
    return client.Post(path.c_str(), headers, body.dump(), "application/json");
  }
  // Leaves out the value key when the value is empty, so Event("reach_milestone_5") sends an item
  // without one.
  static json Event(const std::string& name, const std::string& value = "", std::int64_t time = kNow) {
    json e = {{"kind", "event"}, {"name", name}, {"time", time}};
    if (!value.empty()) e["value"] = value;
    return e;
  }

  game::testing::TempRoot root;
  std::filesystem::path documentFile;
  SigningKey key = SigningKey::Generate(0);
  TelemetryLimits limits;
  std::unique_ptr<TokenAuthority> tokens;
  std::atomic<std::int64_t> micros = kNow * 1'000'000;
  std::unique_ptr<RemoteConfigDocument> document;
  std::unique_ptr<IStorage> storage;
  std::unique_ptr<CloudService> cloud;
  std::unique_ptr<TelemetryService> telemetry;
  std::unique_ptr<HttpServer> http;
  int port = 0;
  ServerThread running;  // after http: stopped before it goes
};

TEST_F(TelemetryEndpointsTest, ServesTheDocumentAsJsonTextValues) {
  httplib::Client client("127.0.0.1", port);
  auto res = client.Get("/remote_config");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  const json body = json::parse(res->body);
  // The file holds an object here, but the reply carries it as a string of JSON text.
  ASSERT_TRUE(body["rate_config"].is_string());
  EXPECT_EQ(json::parse(body["rate_config"].get<std::string>()), json::parse(R"({"minWinGame": 10})"));
}

TEST(RemoteConfigDocumentTest, RefusesValuesTheGameCouldNotRead) {
  struct Case {
    const char* document;
    bool accepted;
  };
  // A section may be an object or a string of JSON text. The refused rows have a wrong type inside
  // a known section, broken text, or a top level that is not an object; a key nobody knows is
  // accepted.
  const Case cases[] = {
      {R"({"ingame_heart_configs": "{\"newGame\": [{\"size\": 10, \"heart\": 7}]}"})", true},
      {R"({"ingame_heart_configs": {"newGame": [{"size": 10, "heart": "seven"}]}})", false},
      {R"({"ingame_hint_configs": {"dailyRewardHints": 3}})", false},
      {R"({"cross_promo_config": [{"id": "x", "enabled": "yes"}]})", false},
      {R"({"rate_config": "{broken"})", false},
      {R"({"version_config": {"version": "2.x"}})", false},
      {R"({"version_config": {"version": "2.1", "force": true}, "new_key_for_later": 1})", true},
      {R"(["not", "an", "object"])", false},
  };
  for (const Case& c : cases) {
    std::string served;
    const auto problems = RemoteConfigDocument::Check(c.document, &served);
    EXPECT_EQ(problems.empty(), c.accepted) << c.document;
    // The text to serve is filled in only on acceptance, so a refused document leaves served
    // empty.
    EXPECT_EQ(served.empty(), !c.accepted) << c.document;
  }
}

TEST_F(TelemetryEndpointsTest, ABadReloadKeepsTheLastGoodDocument) {
  const std::string before = document->Body();
  Write(R"({"rate_config": {"minWinGame": "many"}})");
  std::vector<std::string> errors;
  EXPECT_FALSE(document->Reload(&errors));
  // One bad section gives one error, and the next line checks that it names the section.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("rate_config"), std::string::npos);
  // The whole body is compared, so a refused file may not change even part of what is served.
  EXPECT_EQ(document->Body(), before);
  Write(R"({"rate_config": {"minWinGame": 30}})");
  EXPECT_TRUE(document->Reload());
  EXPECT_NE(document->Body().find("30"), std::string::npos);
}

TEST_F(TelemetryEndpointsTest, SendersAreATokenOrAnInstallIdAndNothingElse) {
  const std::string token = TokenFor(key, "player-7", kNow, 600);
  const json batch = {{"items", {Event("win_game", "10_cat")}}};
  struct Case {
    json body;
    httplib::Headers headers;
    int status;
  };
  json withInstall = batch;
  withInstall["installId"] = "0123abcd";
  json badInstall = batch;
  badInstall["installId"] = "no spaces please";
  const SigningKey other = SigningKey::Generate(0);
  const Case cases[] = {
      {withInstall, {}, 200},
      {batch, {{"Authorization", "Bearer " + token}}, 200},
      {batch, {}, 401},
      {badInstall, {}, 400},
      {withInstall, {{"Authorization", "Bearer " + TokenFor(other, "player-7", kNow, 600)}}, 401},
      {withInstall, {{"Authorization", "Bearer " + TokenFor(key, "player-7", kNow - 7200, 600)}}, 401},
  };
  for (const Case& c : cases) {
    auto res = Post("/analytics/events", c.body, c.headers);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << c.body.dump() << " " << res->body;
  }
  const auto rows = storage->ReadAll(TelemetryStream::Analytics);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].player, "install:0123abcd");
  EXPECT_EQ(rows[1].player, "player:player-7");
  EXPECT_TRUE(storage->ReadAll(TelemetryStream::CrashReports).empty());
}

TEST_F(TelemetryEndpointsTest, MalformedOrOversizedBatchesStoreNothing) {
  auto send = [&](const json& items) {
    json body = {{"installId", "abc"}, {"items", items}};
    auto res = Post("/crash_reports", body);
    // -1 stands for no reply at all, so a dropped connection cannot pass for a status.
    return res ? res->status : -1;
  };
  // The first item is fine and only the second lacks a name; the whole batch is refused, as the
  // empty stream below confirms.
  EXPECT_EQ(send(json::array({{{"kind", "log"}, {"name", "fine"}}, {{"kind", "log"}}})), 400);
  EXPECT_EQ(send(json::array({{{"kind", "log"}, {"name", 5}}})), 400);
  EXPECT_EQ(send(json::array({{{"kind", "log"}, {"name", std::string(3000, 'x')}}})), 400);
  json many = json::array();
  // At 25 bytes an item plus commas this is about 13,000 bytes, under the body limit, so the 413
  // comes from the number of items.
  for (int i = 0; i < 501; ++i) many.push_back({{"kind", "log"}, {"name", "x"}});
  EXPECT_EQ(send(many), 413);
  json big = json::array();
  for (int i = 0; i < 20; ++i) big.push_back({{"kind", "log"}, {"name", std::string(1000, 'y')}});
  EXPECT_EQ(send(big), 413);  // over the body limit
  EXPECT_TRUE(storage->ReadAll(TelemetryStream::CrashReports).empty());
  EXPECT_EQ(send(json::array({{{"kind", "nonfatal"}, {"name", "JsonReadError"}, {"message", "bad"}}})), 200);
  const auto rows = storage->ReadAll(TelemetryStream::CrashReports);
  ASSERT_EQ(rows.size(), 1u);
  // The message of a nonfatal item ends up in the value field of the row.
  EXPECT_EQ(rows[0].value, "bad");
}

TEST_F(TelemetryEndpointsTest, TheReportCountsPerDay) {
  const std::int64_t nextDay = kNow + 86400;
  const json a = {{"installId", "aaa"},
                  {"items",
                   {Event("screen_view", "ingame-animals"), Event("win_game", "10_cat"),
                    Event("win_game_normal", "10_cat"), Event("reach_milestone_5"), Event("screen_view", "ingame-food"),
                    Event("ad_reward_continue_ready"), Event("ad_reward_shown"), Event("lose_game", "10_pie"),
                    Event("ad_reward_hint_ready"), Event("ad_reward_shown"), Event("win_game", "10_pie", nextDay)}}};
  // The game names a win's pack just before it; a later win without one falls back to the list shown.
  const json b = {{"installId", "bbb"},
                  {"items",
                   {Event("win_game", "5_x"), Event("reach_milestone_5"), Event("screen_view", "ingame-food"),
                    Event("win_pack", "sea"), Event("win_game", "10_fish"), Event("win_game", "12_evo-dog-3")}}};
  ASSERT_EQ(Post("/analytics/events", a)->status, 200);
  ASSERT_EQ(Post("/analytics/events", b)->status, 200);
  const auto days = BuildReport(storage->ReadAll(TelemetryStream::Analytics));
  ASSERT_EQ(days.size(), 2u);
  const DayReport& first = days.at("2027-01-15");
  EXPECT_EQ(first.players, 2u);
  EXPECT_EQ(first.winsPerPack, (std::map<std::string, int>{{"(unknown)", 1}, {"animals", 1}, {"sea", 1}, {"food", 1}}));
  EXPECT_EQ(first.losses, 1);
  EXPECT_EQ(first.adsShown, 2);
  EXPECT_EQ(first.continues, 1);
  EXPECT_EQ(first.milestones, (std::map<int, int>{{5, 2}}));
  const DayReport& second = days.at("2027-01-16");
  EXPECT_EQ(second.players, 1u);
  EXPECT_EQ(second.winsPerPack, (std::map<std::string, int>{{"food", 1}}));
  const std::string text = FormatReport(days);
  EXPECT_NE(text.find("2027-01-15"), std::string::npos);
  EXPECT_NE(text.find("animals 1"), std::string::npos);
}

}  // namespace
}  // namespace server::testing
