// Tessel accounts over HTTP, in process, on SQLite: device accounts and their tokens, link codes,
// signing out and deleting, and the budgets that stop abuse.
#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <nlohmann/json.hpp>

#include "data/DataTestUtil.h"
#include "server/ServerThread.h"
#include "server/AccountService.h"
#include "server/HttpServer.h"
#include "server/Storage.h"
#include "server/TelemetryService.h"
#include "server/TokenAuthority.h"

namespace server::testing {
namespace {

using nlohmann::json;

constexpr std::int64_t kNow = 1'800'000'000;

class AccountEndpointsTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  void Start() {
    storage = OpenStorage(root.Path(), "");
    tokens = std::make_unique<TokenAuthority>(KeyRing::FromKeys({SigningKey::Generate(0)}), storage.get(),
                                              TokenOptions{}, [this] { return now.load(); });
    cloud = std::make_unique<CloudService>(*storage, *tokens);
    telemetry = std::make_unique<TelemetryService>(*storage, *tokens, telemetryLimits, ServiceLimits{},
                                                   [this] { return now.load() * 1'000'000; });
    accounts = std::make_unique<AccountService>(*storage, *tokens, limits);
    HttpOptions options;
    options.threads = 4;
    http = std::make_unique<HttpServer>(*cloud, options, telemetry.get(), nullptr, accounts.get());
    port = running.Start(*http);
    ASSERT_GT(port, 0);
  }
  void TearDown() override { running.Stop(); }

  struct Reply {
    int status = 0;
    json body;
    std::string retryAfter;
  };
  Reply Post(const std::string& path, const json& body, const std::string& token = "") {
    httplib::Client client("127.0.0.1", port);
    httplib::Headers headers;
    if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
    auto res = client.Post(path.c_str(), headers, body.is_null() ? "" : body.dump(), "application/json");
    if (!res) return {};
    return {res->status, json::parse(res->body, nullptr, false), res->get_header_value("Retry-After")};
  }
  json Create(const std::string& install = "") {
    json body = json::object();
    if (!install.empty()) body["installId"] = install;
    const Reply r = Post("/account/create", body);
    EXPECT_EQ(r.status, 200) << r.body.dump();
    return r.body["data"];
  }
  int Download(const std::string& player, const std::string& token) {
    httplib::Client client("127.0.0.1", port);
    auto res = client.Get(("/user_data/download?userId=" + player).c_str(), {{"Authorization", "Bearer " + token}});
    return res ? res->status : 0;
  }
  int Upload(const std::string& player, const std::string& token) {
    httplib::Client client("127.0.0.1", port);
    const json body = {{"userId", player}, {"override", true}, {"data", {{"completedLevelIds", {"ladybug"}}}}};
    auto res =
        client.Post("/user_data/upload", {{"Authorization", "Bearer " + token}}, body.dump(), "application/json");
    return res ? res->status : 0;
  }

  game::testing::TempRoot root;
  std::atomic<std::int64_t> now = kNow;
  AccountLimits limits;
  TelemetryLimits telemetryLimits;
  std::unique_ptr<IStorage> storage;
  std::unique_ptr<TokenAuthority> tokens;
  std::unique_ptr<CloudService> cloud;
  std::unique_ptr<TelemetryService> telemetry;
  std::unique_ptr<AccountService> accounts;
  std::unique_ptr<HttpServer> http;
  int port = 0;
  ServerThread running;  // after http: stopped before it goes
};

TEST_F(AccountEndpointsTest, ADeviceAccountSignsInWithItsSecretAndLinksASecondDevice) {
  const json phone = Create("inst-phone");
  const std::string player = phone["playerId"];
  const std::string secret = phone["deviceSecret"];
  EXPECT_GE(secret.size(), 40u);
  EXPECT_EQ(phone["expiresIn"], 900);
  EXPECT_EQ(
      storage->FindDevice(secret.substr(0, secret.find('.')))->secretHash.find(secret.substr(secret.find('.') + 1)),
      std::string::npos)
      << "only a hash of the secret is stored";
  EXPECT_EQ(Upload(player, phone["accessToken"]), 200);

  // The secret buys fresh tokens; a wrong one, or none, buys nothing.
  Reply r = Post("/account/token", {{"deviceSecret", secret}, {"installId", "inst-phone"}});
  ASSERT_EQ(r.status, 200) << r.body.dump();
  EXPECT_EQ(r.body["data"]["playerId"], player);
  const std::string token = r.body["data"]["accessToken"];
  EXPECT_EQ(Download(player, token), 200);
  std::string wrong = secret;
  wrong.back() = wrong.back() == 'A' ? 'B' : 'A';
  for (const json& body : {json{{"deviceSecret", wrong}}, json{{"deviceSecret", "td-nope.x"}},
                           json{{"deviceSecret", 7}}, json::object(), json()}) {
    SCOPED_TRACE(body.dump());
    r = Post("/account/token", body);
    EXPECT_TRUE(r.status == 401 || r.status == 400) << r.status;
    EXPECT_TRUE(r.body["data"].is_null());
  }

  // A link code: 8 characters without look-alikes, for a signed-in device only.
  EXPECT_EQ(Post("/account/link_code", json::object()).status, 401);
  r = Post("/account/link_code", json::object(), token);
  ASSERT_EQ(r.status, 200) << r.body.dump();
  const std::string code = r.body["data"]["code"];
  ASSERT_EQ(code.size(), AccountService::kCodeLength);
  EXPECT_EQ(code.find_first_not_of(AccountService::kCodeAlphabet), std::string::npos) << code;
  EXPECT_EQ(r.body["data"]["expiresIn"], 600);

  // The tablet had an account of its own; entering the code (as typed, in small letters with a dash)
  // makes it a device of the phone's player and retires its old device.
  const json tablet = Create("inst-tablet");
  std::string typed = code.substr(0, 4) + "-" + code.substr(4);
  for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  r = Post("/account/link", {{"code", typed}, {"deviceSecret", tablet["deviceSecret"]}, {"installId", "inst-tablet"}});
  ASSERT_EQ(r.status, 200) << r.body.dump();
  EXPECT_EQ(r.body["data"]["playerId"], player);
  const std::string tabletSecret = r.body["data"]["deviceSecret"];
  EXPECT_NE(tabletSecret, tablet["deviceSecret"]);
  EXPECT_EQ(Download(player, r.body["data"]["accessToken"]), 200);
  EXPECT_EQ(Post("/account/token", {{"deviceSecret", tablet["deviceSecret"]}}).status, 401) << "the old device is gone";
  EXPECT_EQ(Post("/account/link", {{"code", code}}).status, 400) << "a code works once";

  // Signing out on the phone: its secret and tokens stop; the tablet goes on.
  EXPECT_EQ(Post("/account/sign_out", json::object(), token).status, 200);
  EXPECT_EQ(Download(player, token), 401);
  r = Post("/account/token", {{"deviceSecret", secret}});
  EXPECT_EQ(r.status, 401);
  EXPECT_EQ(r.body["errorCode"], static_cast<int>(ErrorCode::UnknownDevice));
  r = Post("/account/token", {{"deviceSecret", tabletSecret}});
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(Download(player, r.body["data"]["accessToken"]), 200);
}

TEST_F(AccountEndpointsTest, DeletingErasesTheRecordTheReportsAndEveryDevice) {
  const json phone = Create("inst-a");
  const std::string player = phone["playerId"];
  ASSERT_EQ(Upload(player, phone["accessToken"]), 200);
  // Reports sent before the account (by install id) and after (by token); another player's stay.
  ASSERT_EQ(
      Post("/analytics/events", {{"installId", "inst-a"}, {"items", {{{"kind", "event"}, {"name", "a"}}}}}).status,
      200);
  ASSERT_EQ(Post("/analytics/events", {{"items", {{{"kind", "event"}, {"name", "b"}}}}}, phone["accessToken"]).status,
            200);
  ASSERT_EQ(Post("/crash_reports", {{"items", {{{"kind", "log"}, {"name", "c"}}}}}, phone["accessToken"]).status, 200);
  ASSERT_EQ(
      Post("/analytics/events", {{"installId", "inst-z"}, {"items", {{{"kind", "event"}, {"name", "z"}}}}}).status,
      200);
  const std::string code = Post("/account/link_code", json::object(), phone["accessToken"]).body["data"]["code"];
  const json tablet = Post("/account/link", {{"code", code}}).body["data"];

  EXPECT_EQ(Post("/account/delete", json::object()).status, 401) << "only with the player's token";
  const Reply r = Post("/account/delete", json::object(), tablet["accessToken"]);
  ASSERT_EQ(r.status, 200) << r.body.dump();
  EXPECT_EQ(r.body["data"]["devices"], 2);
  EXPECT_FALSE(storage->Load(player));
  const auto rows = storage->ReadAll(TelemetryStream::Analytics);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].player, "install:inst-z");
  EXPECT_TRUE(storage->ReadAll(TelemetryStream::CrashReports).empty());
  for (const json& device : {phone, tablet}) {
    EXPECT_EQ(Download(player, device["accessToken"]), 401);
    EXPECT_EQ(Upload(player, device["accessToken"]), 401) << "nothing comes back after the erasure";
    EXPECT_EQ(Post("/account/token", {{"deviceSecret", device["deviceSecret"]}}).status, 401);
  }
}

TEST_F(AccountEndpointsTest, CodesExpireAndGuessingIsCutOffLongBeforeItCouldFindOne) {
  const json phone = Create();
  std::string code = Post("/account/link_code", json::object(), phone["accessToken"]).body["data"]["code"];
  now += 601;
  EXPECT_EQ(Post("/account/link", {{"code", code}}).status, 400) << "ten minutes, then gone";

  // Every address has a few tries; everyone's wrong guesses together have a budget too.
  running.Stop();
  limits.redeemPerAddress = {.burst = 1000, .per = 600};
  limits.redeemFailures = {.burst = 20, .per = 600};
  Start();
  const json again = Create();
  code = Post("/account/link_code", json::object(), again["accessToken"]).body["data"]["code"];
  int refused = 0;
  Reply last;
  for (int i = 0; i < 40; ++i) {
    last = Post("/account/link", {{"code", "ZZZZZZZ" + std::string(1, "23456789"[i % 8])}});
    if (last.status == 429) ++refused;
  }
  EXPECT_EQ(refused, 20);
  EXPECT_FALSE(last.retryAfter.empty());
  EXPECT_GT(std::stoi(last.retryAfter), 0);
  EXPECT_EQ(Post("/account/link", {{"code", code}}).status, 429) << "not even the right code while guessing is cut off";
  now += 300;
  EXPECT_EQ(Post("/account/link", {{"code", code}}).status, 200);
}

TEST_F(AccountEndpointsTest, AccountsCodesAndAnonymousReportsHaveBudgets) {
  running.Stop();
  limits.createPerAddress = {.burst = 4, .per = 3600};
  limits.createPerInstall = {.burst = 2, .per = 3600};
  limits.codePerDevice = {.burst = 2, .per = 600};
  telemetryLimits.anonymousPerInstall = {.burst = 3, .per = 60};
  Start();
  EXPECT_EQ(Post("/account/create", {{"installId", "i-1"}}).status, 200);
  EXPECT_EQ(Post("/account/create", {{"installId", "i-1"}}).status, 200);
  Reply r = Post("/account/create", {{"installId", "i-1"}});
  EXPECT_EQ(r.status, 429);
  EXPECT_EQ(r.body["errorCode"], static_cast<int>(ErrorCode::RateLimited));
  EXPECT_GE(std::stoi(r.retryAfter), 1);
  EXPECT_EQ(Post("/account/create", {{"installId", "i-2"}}).status, 200);
  EXPECT_EQ(Post("/account/create", json::object()).status, 429) << "the address's budget is spent";
  now += 3600;
  const json account = Create();

  EXPECT_EQ(Post("/account/link_code", json::object(), account["accessToken"]).status, 200);
  EXPECT_EQ(Post("/account/link_code", json::object(), account["accessToken"]).status, 200);
  EXPECT_EQ(Post("/account/link_code", json::object(), account["accessToken"]).status, 429);

  const json batch = {{"installId", "i-9"}, {"items", json::array()}};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Post("/analytics/events", batch).status, 200);
  EXPECT_EQ(Post("/analytics/events", batch).status, 429);
  json signedBatch = batch;
  EXPECT_EQ(Post("/analytics/events", signedBatch, account["accessToken"]).status, 200)
      << "a signed-in player's are not counted";
}

}  // namespace
}  // namespace server::testing
