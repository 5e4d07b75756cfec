// The service over HTTP, in process, on SQLite: the wire format, replace and merge, who may ask, and
// the answers to malformed or hostile requests.
#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "data/DataTestUtil.h"
#include "server/FreshDatabase.h"
#include "server/HttpServer.h"
#include "server/ServerThread.h"
#include "server/Storage.h"
#include "server/TokenAuthority.h"
#include "RawHttp.h"
#include "TestTokens.h"

namespace server::testing {
namespace {

using nlohmann::json;
// The literal is repeated by hand in the raw JSON bodies of the malformed-request test. Change it
// in both places: a body naming a player other than the token's is refused as the wrong player,
// not for the defect its case is about.
constexpr const char* kPlayer = "player-7";

class HttpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    storage = OpenStorage(root.Path(), "");
    service = std::make_unique<CloudService>(*storage, tokens);
    HttpOptions options;
    options.threads = 8;
    // Small enough that a test can pass it cheaply: the oversize case sends over 20000 bytes
    // against this limit of 16384, while the other malformed bodies stay far below it.
    options.maxBodyBytes = 16 * 1024;
    // Called from the server's threads while the test thread reads logLines, so both sides take
    // logMutex.
    options.requestLog = [this](const std::string& line) {
      std::lock_guard lock(logMutex);
      logLines.push_back(line);
    };
    http = std::make_unique<HttpServer>(*service, options);
    port = running.Start(*http);
    // A fatal failure in SetUp keeps the test body from running, so no test sends requests to a
    // port that was never bound.
    ASSERT_GT(port, 0);
  }
  // Must come before the members are destroyed. The log callback uses logMutex and logLines, which
  // are declared after running and so are destroyed before it; a server still working then would
  // write into dead objects.
  void TearDown() override { running.Stop(); }

  // Signs with the fixture's key and takes the time of issue from now at the moment of the call. A
  // token made before a test moves the clock can therefore expire, while one made afterwards is
  // fresh.
  std::string Token(const std::string& player, std::int64_t lifetime = 600) const {
    return TokenFor(key, player, now, lifetime);
  }
  httplib::Headers Auth(const std::string& player) const { return {{"Authorization", "Bearer " + Token(player)}}; }

  // The query is appended as it stands, so callers bring their own "?", or pass nothing to leave
  // the query out. Each call makes its own client; tests that want one connection kept alive build
  // a client themselves.
  httplib::Result Download(const std::string& query, const httplib::Headers& headers) {
    httplib::Client client("127.0.0.1", port);
    return client.Get(("/user_data/download" + query).c_str(), headers);
  }
  httplib::Result Upload(const std::string& body, const httplib::Headers& headers) {
    httplib::Client client("127.0.0.1", port);
    return client.Post("/user_data/upload", headers, body, "application/json");
  }
  // Uploads with the player's own token and returns the whole answer, not just its data. The
  // checks here don't stop the test: a wrong status is recorded and the body parsed all the same,
  // and without any response the result is a JSON null.
  json UploadOk(const json& data, bool replace, const std::string& player = kPlayer) {
    auto res = Upload(json{{"userId", player}, {"override", replace}, {"data", data}}.dump(), Auth(player));
    EXPECT_TRUE(res);
    if (!res) return nullptr;
    EXPECT_EQ(res->status, 200) << res->body;
    return json::parse(res->body);
  }
  // Reads the record back through the HTTP download, so it sees what a client would see. Null
  // means that nothing is stored, but also that no response came; the expectation above the return
  // tells the two apart.
  json Stored(const std::string& player = kPlayer) {
    auto res = Download("?userId=" + player, Auth(player));
    EXPECT_TRUE(res && res->status == 200);
    return res ? json::parse(res->body)["data"] : json();
  }

  game::testing::TempRoot root;
  SigningKey key = SigningKey::Generate(0);
  // Atomic because the server's threads read it through the lambda given to tokens while a test
  // may move it forward. It is declared before tokens, so it outlives the object that reads it.
  std::atomic<std::int64_t> now = 1'800'000'000;
  // Signature and times only: these tests are about the cloud requests, not devices.
  TokenAuthority tokens{KeyRing::FromKeys({key}), nullptr, {}, [this] { return now.load(); }};
  // Each of these three is built on the one before it, so their order matters: destruction runs
  // backwards, and the server goes before the service and the service before the storage.
  std::unique_ptr<IStorage> storage;
  std::unique_ptr<CloudService> service;
  std::unique_ptr<HttpServer> http;
  int port = 0;
  ServerThread running;  // after http: stopped before it goes
  std::mutex logMutex;
  std::vector<std::string> logLines;
};

// An unknown player is not an error: the answer is 200 with success true and data null. Clients
// have to look at data, not at the status, to learn whether a record exists.
TEST_F(HttpServerTest, TheWireFormatOfBothRequests) {
  auto res = Download(std::string("?userId=") + kPlayer, Auth(kPlayer));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
  json body = json::parse(res->body);
  EXPECT_EQ(body["success"], true);
  EXPECT_EQ(body["errorCode"], 0);
  EXPECT_TRUE(body["data"].is_null()) << "an account the service does not know";

  // Sets every member the service is expected to keep, with values that differ from the defaults
  // seen further down, plus one member it does not know.
  const json data = {{"hint", 4},
                     {"lastReceiveDailyReward", 20000},
                     {"dailyRewardDay", 3},
                     {"completedLevelIds", {"a", "b"}},
                     {"milestones", {10}},
                     {"shownTutorialIds", {"fill"}},
                     {"UpdatedAt", 123},
                     {"Version", 7},
                     {"futureMember", "ignored"}};
  body = UploadOk(data, true);
  EXPECT_EQ(body["success"], true);
  EXPECT_EQ(body["errorCode"], 0);
  EXPECT_EQ(body["message"], "replaced");
  // The comparison covers the whole object, so it fails on a member that is missing, altered or
  // added. UpdatedAt must come back as the 123 that was sent, not as a time set by the server.
  json expected = data;
  expected.erase("futureMember");
  EXPECT_EQ(body["data"], expected);
  EXPECT_EQ(Stored(), expected);

  // Absent members come back at a fresh record's defaults.
  UploadOk({{"completedLevelIds", {"z"}}}, true, "player-8");
  // A second player is used so that the defaults cannot be leftovers of the record stored above.
  const json fresh = Stored("player-8");
  EXPECT_EQ(fresh["hint"], 5);
  EXPECT_EQ(fresh["milestones"], json::array());
  EXPECT_EQ(fresh["Version"], 0);
}

// Pins down the rule for each kind of member in a merge. Lists become a union without duplicates,
// here a, b and c, b giving a, b, c. The hint counter keeps the stored 3 against the uploaded 9.
// Version goes from 4 to 6, which is both the higher and the newer value, so this test does not
// tell those two rules apart.
TEST_F(HttpServerTest, OverrideReplacesAndOtherwiseMerges) {
  UploadOk({{"hint", 3}, {"completedLevelIds", {"a", "b"}}, {"milestones", {10}}, {"Version", 4}}, true);
  json body = UploadOk({{"hint", 9},
                        {"completedLevelIds", {"c", "b"}},
                        {"milestones", {20, 10}},
                        {"shownTutorialIds", {"zoom"}},
                        {"Version", 6}},
                       false);
  EXPECT_EQ(body["message"], "merged");
  const json merged = Stored();
  EXPECT_EQ(merged["completedLevelIds"], json::array({"a", "b", "c"}));
  EXPECT_EQ(merged["milestones"], json::array({10, 20}));
  EXPECT_EQ(merged["shownTutorialIds"], json::array({"zoom"}));
  EXPECT_EQ(merged["hint"], 3) << "the stored copy's counters stay";
  EXPECT_EQ(merged["Version"], 6);

  // Replacing drops what the merge had gathered: a, b and c are gone, and hint may go down from 3
  // to 1.
  body = UploadOk({{"hint", 1}, {"completedLevelIds", {"q"}}}, true);
  EXPECT_EQ(Stored()["completedLevelIds"], json::array({"q"}));
  EXPECT_EQ(Stored()["hint"], 1);
  // A merge into nothing stores the upload.
  EXPECT_EQ(UploadOk({{"completedLevelIds", {"n"}}}, false, "player-9")["message"], "stored");
}

// Each refusal has to look the same from outside, with status 401, a WWW-Authenticate header and
// null data; only errorCode names the reason.
TEST_F(HttpServerTest, RequestsWithoutAValidTokenOfTheirPlayerAreRefused) {
  UploadOk({{"completedLevelIds", {"mine"}}}, true);
  // Generated just like the fixture's key but not part of the key ring, so its tokens are well
  // formed and fail on the signature alone.
  const auto other = SigningKey::Generate(0);
  const std::string valid = Token(kPlayer);
  struct Case {
    const char* name;
    httplib::Headers headers;
    int errorCode;
  };
  // The signature case joins player-8's token up to its last dot to the part after the last dot of
  // player-7's, so both halves are genuine but don't belong together. The expired token was issued
  // at now - 700 for 600, so it ended 100 before now; its signature is good, which is why it gets
  // its own code. The last case is a valid token used for someone else's userId.
  const Case cases[] = {
      {"no header", {}, static_cast<int>(ErrorCode::MissingToken)},
      {"not bearer", {{"Authorization", "Basic dXNlcjpwYXNz"}}, static_cast<int>(ErrorCode::MissingToken)},
      {"empty bearer", {{"Authorization", "Bearer "}}, static_cast<int>(ErrorCode::MissingToken)},
      {"garbage", {{"Authorization", "Bearer hello"}}, static_cast<int>(ErrorCode::InvalidToken)},
      {"forged with another key",
       {{"Authorization", "Bearer " + TokenFor(other, kPlayer, now, 600)}},
       static_cast<int>(ErrorCode::InvalidToken)},
      {"signature of another token",
       {{"Authorization",
         "Bearer " + Token("player-8").substr(0, Token("player-8").rfind('.')) + valid.substr(valid.rfind('.'))}},
       static_cast<int>(ErrorCode::InvalidToken)},
      {"expired",
       {{"Authorization", "Bearer " + TokenFor(key, kPlayer, now - 700, 600)}},
       static_cast<int>(ErrorCode::ExpiredToken)},
      {"another player's", Auth("player-8"), static_cast<int>(ErrorCode::WrongPlayer)},
  };
  // If any case let this through, it would replace the record and the level "mine" would be lost,
  // which the check after the loop would show.
  const std::string upload = json{{"userId", kPlayer}, {"override", true}, {"data", {{"hint", 0}}}}.dump();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first round downloads and the second uploads, since reading and writing must both be
    // guarded.
    for (int request = 0; request < 2; ++request) {
      auto res = request == 0 ? Download(std::string("?userId=") + kPlayer, c.headers) : Upload(upload, c.headers);
      ASSERT_TRUE(res);
      EXPECT_EQ(res->status, 401);
      EXPECT_EQ(res->get_header_value("WWW-Authenticate"), "Bearer");
      const json body = json::parse(res->body);
      EXPECT_EQ(body["success"], false);
      EXPECT_EQ(body["errorCode"], c.errorCode);
      EXPECT_TRUE(body["data"].is_null()) << "nothing of the record leaks";
    }
  }
  EXPECT_EQ(Stored()["completedLevelIds"], json::array({"mine"}));
  // Revision 1 is the single accepted upload at the top. This also catches a refused request that
  // wrote the same content again, which comparing the data would miss.
  EXPECT_EQ(storage->Load(kPlayer)->revision, 1);

  // The clock moves on: the same token stops working.
  now += 601;
  auto res = Download(std::string("?userId=") + kPlayer, {{"Authorization", "Bearer " + valid}});
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 401);
}

TEST_F(HttpServerTest, MalformedRequestsGetAClear4xxAndStoreNothing) {
  // Wraps the number 1 in the given count of arrays: 2 levels give [[1]]. The surrounding request
  // is otherwise valid, so only the depth can be the reason for code 2.
  auto deep = [](int levels) {
    std::string data = "1";
    for (int i = 0; i < levels; ++i) data = "[" + data + "]";
    return std::string(R"({"userId":"player-7","override":true,"data":{"milestones":)") + data + "}}";
  };
  // Supplies a valid userId and the closing brace, so each case spells out only the member that is
  // wrong.
  auto upload = [](const std::string& member) { return std::string(R"({"userId":"player-7",)") + member + "}"; };
  struct Case {
    const char* name;
    std::string body;
    int status;
    int errorCode;
  };
  // Code 1 is for a body of the wrong shape, 2 for nesting that is too deep and 7 for one that is
  // too large. The case with brackets inside a string must get 1, for a hint that is no number; a
  // depth check that counted characters without regard to strings would answer 2.
  const Case cases[] = {
      {"not json", "{userId:", 400, 1},
      {"an array", "[1,2]", 400, 1},
      {"empty", "", 400, 1},
      {"no userId", R"({"override":true,"data":{}})", 400, 1},
      {"userId a number", R"({"userId":7,"override":true,"data":{}})", 400, 1},
      {"userId too long", json{{"userId", std::string(200, 'p')}, {"override", true}, {"data", json::object()}}.dump(),
       400, 1},
      {"override missing", upload(R"("data":{})"), 400, 1},
      {"override a string", upload(R"("override":"yes","data":{})"), 400, 1},
      {"data missing", upload(R"("override":true)"), 400, 1},
      {"data an array", upload(R"("override":true,"data":[])"), 400, 1},
      {"hint a string", upload(R"("override":true,"data":{"hint":"many"})"), 400, 1},
      {"level ids numbers", upload(R"("override":true,"data":{"completedLevelIds":[1,2]})"), 400, 1},
      {"nested deeply", deep(40), 400, 2},
      {"brackets inside strings do not count", upload(R"("override":true,"data":{"hint":"[[[[[[[[[[[[[[[["})"), 400, 1},
      {"oversize", upload(R"("override":true,"data":{"shownTutorialIds":[")" + std::string(20000, 'x') + R"("]})"), 413,
       7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto res = Upload(c.body, Auth(kPlayer));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status) << res->body;
    // Parsing without exceptions turns a body that isn't JSON into a discarded value, so the next
    // line fails with the body printed instead of the test ending in a throw.
    const json body = json::parse(res->body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << res->body;
    EXPECT_EQ(body["success"], false);
    EXPECT_EQ(body["errorCode"], c.errorCode);
    EXPECT_FALSE(body["message"].get<std::string>().empty());
  }
  // This player had no record when the test began, so even one rejected body that got through
  // would show here.
  EXPECT_FALSE(storage->Load(kPlayer)) << "no rejected request was stored";

  // Requests that go wrong by path, method or query instead of body. The sends are stored as
  // functions so that each runs inside the loop, under its own trace.
  struct Other {
    const char* name;
    std::function<httplib::Result()> send;
    int status;
  };
  httplib::Client client("127.0.0.1", port);
  // A known path asked for with the wrong method gets 404, the same as an unknown path, and still
  // a JSON body with success false.
  const Other others[] = {
      {"download without userId", [&] { return Download("", Auth(kPlayer)); }, 400},
      {"download with an empty userId", [&] { return Download("?userId=", Auth(kPlayer)); }, 400},
      {"unknown path", [&] { return client.Get("/user_data/everything", Auth(kPlayer)); }, 404},
      {"upload by GET", [&] { return client.Get("/user_data/upload", Auth(kPlayer)); }, 404},
  };
  for (const Other& o : others) {
    SCOPED_TRACE(o.name);
    auto res = o.send();
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, o.status);
    EXPECT_EQ(json::parse(res->body, nullptr, false)["success"], false);
  }
  // A depth an inventory really has is fine.
  EXPECT_EQ(UploadOk({{"milestones", {1, 2}}}, true)["success"], true);
}

// A merge reads the record, adds to it and writes it back. If two merges could interleave, the
// later write would drop the other's level, so the test has many clients merge into one record and
// counts what is left.
TEST_F(HttpServerTest, ConcurrentUploadsOfOnePlayerEndInOneConsistentRecord) {
  constexpr int kClients = 16;
  constexpr int kEach = 10;
  std::vector<std::thread> clients;
  std::atomic<int> failures = 0;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      httplib::Client client("127.0.0.1", port);
      // One connection for each client, so 16 are open at once against a server set to 8 threads.
      client.set_keep_alive(true);
      for (int i = 0; i < kEach; ++i) {
        // The level id is built from the client and the round, from l0-0 to l15-9, so all 160
        // differ and the union must hold every one of them.
        const json body = {{"userId", kPlayer},
                           {"override", false},
                           {"data", {{"completedLevelIds", {"l" + std::to_string(c) + "-" + std::to_string(i)}}}}};
        auto res = client.Post("/user_data/upload", Auth(kPlayer), body.dump(), "application/json");
        if (!res || res->status != 200) ++failures;
      }
    });
  }
  for (auto& t : clients) t.join();
  EXPECT_EQ(failures.load(), 0);
  const json stored = Stored();
  ASSERT_TRUE(stored.is_object());
  EXPECT_EQ(stored["completedLevelIds"].size(), static_cast<std::size_t>(kClients * kEach)) << "no upload was lost";
  // 160 again: each upload wrote exactly once, so none was skipped, and none was applied twice,
  // which the union of ids would hide.
  EXPECT_EQ(storage->Load(kPlayer)->revision, kClients * kEach);
}

// Makes three requests, two that succeed and one without a token, then checks both the shape of
// their log lines and what must not appear in them.
TEST_F(HttpServerTest, OneLogLinePerRequestWithoutPlayerDataOrTokens) {
  UploadOk({{"completedLevelIds", {"secret-level"}}}, true);
  Stored();
  Download(std::string("?userId=") + kPlayer, {});
  // The server writes its line after the answer has gone out, so the client may read first.
  for (int i = 0; i < 200; ++i) {
    {
      // The inner scope gives the lock back before the sleep; held through it, it would keep the
      // server from adding the very lines being waited for. The loop gives up after 200 rounds of
      // 10 ms, about two seconds, and the count is then checked below.
      std::lock_guard lock(logMutex);
      if (logLines.size() >= 3) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::lock_guard lock(logMutex);
  ASSERT_EQ(logLines.size(), 3u);
  // Each line is written after its answer, on the connection's own thread: a later request's line
  // may come first.
  std::vector<std::string> heads;
  // Cuts off the last two space-separated fields, which the test does not compare: the inner rfind
  // finds the last space, the outer one the space before it. What stays ends with the status, and
  // shows that the path is logged without its query, where the userId would be.
  for (const auto& line : logLines) heads.push_back(line.substr(0, line.rfind(' ', line.rfind(' ') - 1)));
  std::sort(heads.begin(), heads.end());
  EXPECT_EQ(heads,
            (std::vector<std::string>{"[Server] GET /user_data/download 200", "[Server] GET /user_data/download 401",
                                      "[Server] POST /user_data/upload 200"}));
  // Searches the full lines, including the two fields cut off above.
  for (const auto& line : logLines) {
    EXPECT_EQ(line.find(kPlayer), std::string::npos) << line;
    EXPECT_EQ(line.find("secret-level"), std::string::npos) << line;
    EXPECT_EQ(line.find("v1."), std::string::npos) << line;
  }
}

// Downloads are answered from a remembered answer while the stored text is unchanged; a write that
// did not pass through this service (another server process) must still show at once.
TEST_F(HttpServerTest, DownloadAnswersFollowTheStoredTextWhoeverWroteIt) {
  const std::string bearer = "Bearer " + Token(kPlayer);
  UploadOk({{"hint", 4}, {"completedLevelIds", {"a"}}}, true);
  UploadOk({{"completedLevelIds", {"b"}}, {"UpdatedAt", 50}}, false);
  // Calls the service directly, without HTTP, so the exact bytes of its answers can be compared.
  const Answer warm = service->Download(std::string(kPlayer), bearer);
  ASSERT_EQ(warm.status, 200) << warm.body;
  EXPECT_EQ(json::parse(warm.body)["data"]["completedLevelIds"], json({"a", "b"}));
  // A service that remembers nothing reads the record itself: the same bytes.
  CloudService cold(*storage, tokens);
  EXPECT_EQ(cold.Download(std::string(kPlayer), bearer).body, warm.body);

  // Writes raw text straight into storage, ignoring the record that was there, as another process
  // might. The service gets no word of it and can only notice by looking at the stored text.
  storage->Update(kPlayer, [](const std::optional<StoredInventory>&) {
    return json{{"hint", 9}, {"olderServerMember", 1}}.dump();
  });
  const json after = json::parse(service->Download(std::string(kPlayer), bearer).body)["data"];
  EXPECT_EQ(after["hint"], 9);
  // The unknown member is in the stored text but not in the answer, so a download is built from
  // the members the service knows and does not pass the text on.
  EXPECT_FALSE(after.contains("olderServerMember"));
  // By now cold has answered once as well, so it too must notice the change.
  EXPECT_EQ(after, json::parse(cold.Download(std::string(kPlayer), bearer).body)["data"]);

  // Erasing also bypasses the service; the answer for the deleted record must not live on in its
  // memory.
  storage->ErasePlayer(kPlayer, now);
  EXPECT_TRUE(json::parse(service->Download(std::string(kPlayer), bearer).body)["data"].is_null());
}

// A kept-alive connection reuses its request between requests: nothing of one may show in the next,
// and each route runs where it asked to.
TEST(HttpServerRoutes, RequestsOnOneConnectionShareNothingAndRunWhereTheyAsked) {
  game::testing::TempRoot root;
  auto storage = OpenStorage(root.Path(), "");
  TokenAuthority tokens{KeyRing::FromKeys({SigningKey::Generate(0)}), nullptr};
  CloudService service(*storage, tokens);
  HttpOptions options;
  options.threads = 2;
  // With a single I/O thread, a route that runs on it can be recognised by comparing thread ids.
  options.ioThreads = 1;
  HttpServer http(service, options);
  std::thread::id listener;
  std::mutex mutex;
  std::vector<std::thread::id> ranOn;
  // Sends back each request field that could be carried over, and notes the thread it ran on. It
  // runs on different threads, hence the lock.
  auto echo = [&](const HttpRequest& req) {
    {
      std::lock_guard lock(mutex);
      ranOn.push_back(std::this_thread::get_id());
    }
    return HttpReply{Answer{200, json{{"query", req.query}, {"auth", req.authorization}, {"body", req.body}}.dump()},
                     {}};
  };
  http.Handle("GET", "/echo", echo, HttpServer::Runs::OnIoThread);
  http.Handle("POST", "/echo", echo, HttpServer::Runs::OnWorker);
  const int port = http.Bind("127.0.0.1", 0);
  ASSERT_GT(port, 0);
  std::thread thread([&] {
    {
      std::lock_guard lock(mutex);
      listener = std::this_thread::get_id();
    }
    http.Listen();
  });
  while (!http.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  RawConnection c(port);
  // All four go out in one write on one connection. The first sets a query and a token, the second
  // only a body and the third nothing, so anything left over shows in a later echo. The last asks
  // to close, which lets ReadToEnd finish.
  ASSERT_TRUE(
      c.Send("GET /echo?a=1 HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer one\r\n\r\n"
             "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 4\r\n\r\nbody"
             "GET /echo HTTP/1.1\r\nHost: x\r\n\r\n"
             "GET /nowhere?b=2 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
  const auto answers = ParseResponses(c.ReadToEnd());
  http.Stop();
  // Once the thread is joined, listener and ranOn can be read without the lock.
  thread.join();
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(json::parse(answers[0].body), (json{{"query", "a=1"}, {"auth", "Bearer one"}, {"body", ""}}));
  EXPECT_EQ(json::parse(answers[1].body), (json{{"query", ""}, {"auth", ""}, {"body", "body"}}));
  EXPECT_EQ(json::parse(answers[2].body), (json{{"query", ""}, {"auth", ""}, {"body", ""}}));
  EXPECT_EQ(answers[3].status, 404);
  // Three, not four: the unknown path is answered without reaching the handler.
  ASSERT_EQ(ranOn.size(), 3u);
  // The thread that called Listen does the I/O itself, so the two GETs must have run on it and the
  // POST elsewhere.
  EXPECT_EQ(ranOn[0], listener);
  EXPECT_NE(ranOn[1], listener);
  EXPECT_EQ(ranOn[2], listener);
}

// On PostgreSQL a token not seen lately costs a device look-up, a round trip that may wait on the
// database; it waits on a worker, and the I/O thread goes on answering others meanwhile.
TEST(HttpServerRoutes, ADeviceCheckThatWaitsOnTheDatabaseHoldsUpNoOtherConnection) {
  if (TestPostgresUrl().empty()) {
    if (PostgresRequired()) FAIL() << "TESSEL_TEST_DATABASE_URL is not set but PostgreSQL is required";
    GTEST_SKIP() << "PostgreSQL not available: set TESSEL_TEST_DATABASE_URL (scripts/with-postgres does)";
  }
  // Declared first so that it is destroyed last, after the storage that uses the database.
  FreshDatabase db(TestPostgresUrl());
  game::testing::TempRoot root;
  auto storage = OpenStorage(root.Path(), db.Url(), 2);
  // The token issued below names this device and player. The row must be added before the table is
  // locked, or this call would wait as well.
  storage->AddDevice({.deviceId = "d-1", .playerId = "p-1", .secretHash = "-", .createdAt = 0, .revokedAt = 0});
  // Passing the storage makes the token check look the device up; the other tests here pass null
  // and check only signature and times.
  TokenAuthority tokens{KeyRing::FromKeys({SigningKey::Generate(0)}), storage.get()};
  CloudService service(*storage, tokens);
  HttpOptions options;
  options.threads = 2;
  // The heart of the test: if the look-up ran on the only I/O thread, nobody would be left to
  // answer the ping.
  options.ioThreads = 1;
  HttpServer http(service, options);
  // Runs on the I/O thread and touches no storage, so only a blocked I/O thread could delay it.
  http.Handle(
      "GET", "/ping",
      [](const HttpRequest&) {
        return HttpReply{Answer{200, "{}"}, {}};
      },
      HttpServer::Runs::OnIoThread);
  ServerThread running;
  const int port = running.Start(http);
  ASSERT_GT(port, 0);

  // Another session holds the devices table, so the look-up waits until it lets go.
  PGconn* holder = PQconnectdb(db.Url().c_str());
  ASSERT_EQ(PQstatus(holder), CONNECTION_OK) << PQerrorMessage(holder);
  // A table lock lasts until its transaction ends, so the transaction stays open until the COMMIT
  // further down. ACCESS EXCLUSIVE conflicts with every other lock mode, even the one a plain
  // SELECT takes.
  PQclear(PQexec(holder, "BEGIN"));
  PGresult* locked = PQexec(holder, "LOCK TABLE devices IN ACCESS EXCLUSIVE MODE");
  ASSERT_EQ(PQresultStatus(locked), PGRES_COMMAND_OK) << PQerrorMessage(holder);
  PQclear(locked);

  RawConnection waiting(port);
  ASSERT_TRUE(waiting.Send("GET /user_data/download?userId=p-1 HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " +
                           tokens.Issue("p-1", "d-1") + "\r\nConnection: close\r\n\r\n"));
  // Gives the first request time to reach the locked table, so that the ping is sent while the
  // look-up is waiting.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  RawConnection other(port);
  ASSERT_TRUE(other.Send("GET /ping HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
  EXPECT_TRUE(other.ClosedWithin(std::chrono::seconds(3)));
  const auto quick = ParseResponses(other.Received());
  ASSERT_EQ(quick.size(), 1u) << other.Received();
  EXPECT_EQ(quick[0].status, 200);
  // Shows that the first request really was held up all this time; had it been answered already,
  // the quick ping would prove nothing.
  EXPECT_FALSE(waiting.ClosedWithin(std::chrono::milliseconds(0)));
  EXPECT_EQ(waiting.Received(), "");

  // Ending the transaction frees the table. The waiting look-up then goes through and the request
  // is answered normally, late but not lost.
  PQclear(PQexec(holder, "COMMIT"));
  PQfinish(holder);
  const auto answers = ParseResponses(waiting.ReadToEnd());
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].status, 200) << answers[0].body;
  running.Stop();
}

}  // namespace
}  // namespace server::testing
