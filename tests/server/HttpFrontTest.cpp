// The real server binary's HTTP front against what the internet sends: connections that drip,
// too many connections from one address, chunked bodies past the limit, pipelined requests and
// framing that two readers could read two ways.
#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "data/DataTestUtil.h"
#include "server/RawHttp.h"
#include "server/ServerProcess.h"

namespace server::testing {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

class HttpFrontTest : public ::testing::Test {
 protected:
  void StartServer(std::vector<std::string> extra = {}) {
    process = std::make_unique<ServerProcess>(root.Path(), std::move(extra));
    port = process->WaitForPort();
    ASSERT_GT(port, 0) << process->Output();
  }
  // The account a test calls by a name, made on the server the first time the name is used.
  const ServerAccount& Player(const std::string& name) {
    std::lock_guard lock(accountsMutex);
    auto it = accounts.find(name);
    if (it == accounts.end()) it = accounts.emplace(name, CreateAccount(port)).first;
    EXPECT_FALSE(it->second.playerId.empty()) << "no account for " << name;
    return it->second;
  }
  std::string Id(const std::string& name) { return Player(name).playerId; }
  std::string Auth(const std::string& name) { return Player(name).bearer; }
  std::string UploadBody(const std::string& player, int hint) {
    return json{{"userId", Id(player)}, {"override", true}, {"data", {{"hint", hint}}}}.dump();
  }
  std::string UploadRequest(const std::string& player, int hint, const std::string& extraHeaders = "") {
    const std::string body = UploadBody(player, hint);
    return "POST /user_data/upload HTTP/1.1\r\nHost: x\r\nAuthorization: " + Auth(player) +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
           extraHeaders + "\r\n" + body;
  }
  // The stored hint of a player, or -1 when nothing is stored.
  int StoredHint(const std::string& player) {
    httplib::Client client("127.0.0.1", port);
    auto res = client.Get(("/user_data/download?userId=" + Id(player)).c_str(), {{"Authorization", Auth(player)}});
    if (!res || res->status != 200) return -2;
    const json data = json::parse(res->body)["data"];
    return data.is_null() ? -1 : data["hint"].get<int>();
  }

  game::testing::TempRoot root;
  std::mutex accountsMutex;
  std::map<std::string, ServerAccount> accounts;
  std::unique_ptr<ServerProcess> process;
  int port = 0;
};

TEST_F(HttpFrontTest, DrippingConnectionsCloseAtTheirDeadlineAndHonestRequestsGoOn) {
  // Deadlines of 3 s, bounds with seconds of slack: the machine may be busy with other work.
  StartServer({"--header-timeout", "3", "--body-timeout", "3"});
  // A thousand connections from twenty addresses: half drip their header, half a body they announced.
  constexpr int kSlow = 1000;
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < kSlow; ++i) {
    slow.push_back(std::make_unique<RawConnection>(port, "127.0.0." + std::to_string(2 + i / 50)));
    ASSERT_TRUE(slow.back()->Connected()) << i;
  }
  const auto started = Clock::now();
  for (int i = 0; i < kSlow; ++i) {
    const bool body = i % 2 == 1;
    slow[i]->Send(body ? "POST /analytics/events HTTP/1.1\r\nHost: x\r\nContent-Length: 5000\r\n\r\n{"
                       : "GET /user_data/download?userId=p HTTP/1.1\r\nHost: x\r\nX-Slow: ");
  }
  std::atomic<bool> stop = false;
  std::vector<Clock::time_point> closedAt(kSlow);
  std::thread dripper([&] {
    std::vector<bool> closed(kSlow, false);
    while (!stop) {
      for (int i = 0; i < kSlow; ++i) {
        if (closed[i]) continue;
        if (slow[i]->ClosedWithin(milliseconds(0)) || !slow[i]->Send(i % 2 ? " " : "a")) {
          closed[i] = true;
          closedAt[i] = Clock::now();
        }
      }
      std::this_thread::sleep_for(milliseconds(200));
    }
  });

  // Honest players meanwhile: every request answered, none waiting behind the slow ones.
  std::atomic<int> failures = 0;
  std::atomic<int> answered = 0;
  std::atomic<std::int64_t> slowestMs = 0;
  std::vector<std::thread> honest;
  for (int c = 0; c < 4; ++c) {
    honest.emplace_back([&, c] {
      const std::string player = "honest-" + std::to_string(c);
      httplib::Client client("127.0.0.1", port);
      client.set_keep_alive(true);
      const httplib::Headers headers = {{"Authorization", Auth(player)}};
      for (int i = 0; Clock::now() - started < milliseconds(5500); ++i) {
        const auto t0 = Clock::now();
        auto res = i % 2 ? client.Get(("/user_data/download?userId=" + Id(player)).c_str(), headers)
                         : client.Post("/user_data/upload", headers, UploadBody(player, i), "application/json");
        const auto ms = std::chrono::duration_cast<milliseconds>(Clock::now() - t0).count();
        if (!res || res->status != 200) ++failures;
        ++answered;
        std::int64_t seen = slowestMs;
        while (ms > seen && !slowestMs.compare_exchange_weak(seen, ms)) {
        }
      }
    });
  }
  for (auto& t : honest) t.join();
  stop = true;
  dripper.join();

  EXPECT_EQ(failures.load(), 0);
  EXPECT_GT(answered.load(), 40);
  // The old front answered one request in 17-25 s under a tenth of this; one that served the honest
  // behind the slow would wait for the deadline. p99 is measured by the bench.
  EXPECT_LT(slowestMs.load(), 1500);
  int early = 0, late = 0, open = 0;
  for (int i = 0; i < kSlow; ++i) {
    if (closedAt[i] == Clock::time_point{}) {
      ++open;
      continue;
    }
    const auto after = closedAt[i] - started;
    if (after < milliseconds(2000)) ++early;
    if (after > milliseconds(5400)) ++late;
  }
  EXPECT_EQ(open, 0) << "a byte every 200 ms must not keep a connection past its deadline";
  EXPECT_EQ(early, 0);
  EXPECT_EQ(late, 0);
}

TEST_F(HttpFrontTest, ConnectionsFromOneAddressAreCapped) {
  StartServer({"--max-connections-per-address", "8"});
  std::vector<std::unique_ptr<RawConnection>> crowd;
  for (int i = 0; i < 12; ++i) crowd.push_back(std::make_unique<RawConnection>(port, "127.0.0.60"));
  // The four past the cap are closed at once; a busy machine may take a while to get to them.
  std::vector<bool> gone(crowd.size(), false);
  auto closed = [&] {
    for (std::size_t i = 0; i < crowd.size(); ++i) gone[i] = gone[i] || crowd[i]->ClosedWithin(milliseconds(0));
    return std::count(gone.begin(), gone.end(), true);
  };
  for (const auto end = Clock::now() + milliseconds(5000); closed() < 4 && Clock::now() < end;)
    std::this_thread::sleep_for(milliseconds(20));
  std::this_thread::sleep_for(milliseconds(300));
  EXPECT_EQ(closed(), 4);
  // Others are still served, and a place that frees up can be taken again.
  EXPECT_EQ(StoredHint("someone"), -1);
  crowd.clear();
  std::this_thread::sleep_for(milliseconds(200));
  RawConnection again(port, "127.0.0.60");
  ASSERT_TRUE(again.Send(UploadRequest("p", 4, "Connection: close\r\n")));
  const auto answers = ParseResponses(again.ReadToEnd());
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].status, 200) << answers[0].body;
}

TEST_F(HttpFrontTest, ChunkedBodiesAreHeldToTheBodyLimit) {
  StartServer();
  auto chunkedUpload = [&](const std::string& body, std::size_t piece) {
    return "POST /user_data/upload HTTP/1.1\r\nHost: x\r\nAuthorization: " + Auth("p") +
           "\r\nTransfer-Encoding: chunked\r\n\r\n" + Chunked(body, piece);
  };
  // Within the limit a chunked upload is an upload like any other.
  {
    RawConnection c(port);
    ASSERT_TRUE(c.Send(chunkedUpload(UploadBody("p", 6), 7)));
    ASSERT_TRUE(c.Send("GET /user_data/download?userId=" + Id("p") +
                       " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nAuthorization: " + Auth("p") + "\r\n\r\n"));
    const auto answers = ParseResponses(c.ReadToEnd());
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].status, 200) << answers[0].body;
    EXPECT_EQ(json::parse(answers[1].body)["data"]["hint"], 6);
  }
  // 70 KB in 4 KB chunks, each within the limit, the sum over it.
  const std::string padded = json{{"userId", Id("p")},
                                  {"override", true},
                                  {"data", {{"hint", 1}, {"completedLevelIds", {std::string(70 * 1024, 'x')}}}}}
                                 .dump();
  {
    RawConnection c(port);
    c.Send(chunkedUpload(padded, 4096));
    const auto answers = ParseResponses(c.ReadToEnd());
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].status, 413);
    EXPECT_EQ(json::parse(answers[0].body)["errorCode"], 7);
  }
  // An endless one is cut off near the limit, not read to its end.
  {
    RawConnection c(port);
    ASSERT_TRUE(c.Send("POST /analytics/events HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"));
    const std::string chunk = Chunked(std::string(16 * 1024, ' '), 16 * 1024).substr(0, 16 * 1024 + 8);
    std::size_t sent = 0;
    while (sent < 64 * 1024 * 1024 && c.Send(chunk)) sent += chunk.size();
    EXPECT_LT(sent, 16u * 1024 * 1024) << "the server went on reading";
    const auto answers = ParseResponses(c.Received() + c.ReadToEnd());
    if (!answers.empty()) EXPECT_EQ(answers[0].status, 413);
  }
  EXPECT_EQ(StoredHint("p"), 6);
}

TEST_F(HttpFrontTest, PipelinedRequestsAreAnsweredInOrder) {
  StartServer();
  RawConnection c(port);
  const std::string download =
      "GET /user_data/download?userId=" + Id("p") + " HTTP/1.1\r\nHost: x\r\nAuthorization: " + Auth("p") + "\r\n\r\n";
  // One packet: store, read back, a bad request, store again, read back and close.
  ASSERT_TRUE(c.Send(UploadRequest("p", 3) + download + "GET /user_data/download HTTP/1.1\r\nHost: x\r\n\r\n" +
                     UploadRequest("p", 8) + download.substr(0, download.size() - 2) + "Connection: close\r\n\r\n"));
  const auto answers = ParseResponses(c.ReadToEnd());
  ASSERT_EQ(answers.size(), 5u);
  const int statuses[] = {200, 200, 400, 200, 200};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(answers[i].status, statuses[i]) << i << ": " << answers[i].body;
  EXPECT_EQ(json::parse(answers[1].body)["data"]["hint"], 3);
  EXPECT_EQ(json::parse(answers[4].body)["data"]["hint"], 8);
  EXPECT_NE(answers[4].headers.find("Connection: close"), std::string::npos);
}

TEST_F(HttpFrontTest, AmbiguousFramingIsRefusedAndNothingStored) {
  StartServer();
  const std::string body = UploadBody("p", 9);
  const std::string head = "POST /user_data/upload HTTP/1.1\r\nHost: x\r\nAuthorization: " + Auth("p") + "\r\n";
  const std::string length = std::to_string(body.size());
  struct Case {
    const char* name;
    std::string request;
  };
  const Case cases[] = {
      {"two lengths", head + "Content-Length: " + length + "\r\nContent-Length: 2\r\n\r\n" + body},
      {"a list of two lengths", head + "Content-Length: " + length + ", 2\r\n\r\n" + body},
      {"a length that is no number", head + "Content-Length: 1e3\r\n\r\n" + body},
      {"length and chunked",
       head + "Content-Length: " + length + "\r\nTransfer-Encoding: chunked\r\n\r\n" + Chunked(body, 64)},
      {"an unknown coding", head + "Transfer-Encoding: gzip\r\n\r\n" + body},
      {"chunked, then another", head + "Transfer-Encoding: chunked, identity\r\n\r\n" + Chunked(body, 64)},
      {"two coding fields",
       head + "Transfer-Encoding: identity\r\nTransfer-Encoding: chunked\r\n\r\n" + Chunked(body, 64)},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    RawConnection c(port);
    c.Send(test.request);
    const auto answers = ParseResponses(c.ReadToEnd());
    ASSERT_EQ(answers.size(), 1u) << "the connection closes after the refusal";
    EXPECT_EQ(answers[0].status, 400);
    EXPECT_EQ(json::parse(answers[0].body)["success"], false);
  }
  EXPECT_EQ(StoredHint("p"), -1);
}

TEST_F(HttpFrontTest, TelemetryQuotasAnswer429WithRetryAfter) {
  StartServer({"--telemetry-per-minute", "5", "--telemetry-rows-per-day", "12"});
  auto post = [&](const std::string& from, const std::string& install, int rows) {
    json items = json::array();
    for (int i = 0; i < rows; ++i) items.push_back({{"kind", "event"}, {"name", "e" + std::to_string(i)}});
    const std::string body = json{{"installId", install}, {"items", items}}.dump();
    RawConnection c(port, from);
    c.Send("POST /analytics/events HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body);
    const auto answers = ParseResponses(c.ReadToEnd());
    return answers.empty() ? RawResponse{} : answers[0];
  };
  auto retryAfter = [](const RawResponse& r) {
    const auto at = r.headers.find("Retry-After: ");
    return at == std::string::npos ? -1 : std::stoi(r.headers.substr(at + 13));
  };
  // One install: five requests a minute, then a wait of a token's time.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(post("127.0.0.1", "a", 1).status, 200) << i;
  RawResponse refused = post("127.0.0.1", "a", 1);
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(json::parse(refused.body)["errorCode"], 10);
  EXPECT_GT(retryAfter(refused), 0);
  EXPECT_LE(retryAfter(refused), 12);
  // Rows per day: the batch that would pass the cap is refused, until the next UTC day.
  EXPECT_EQ(post("127.0.0.1", "b", 10).status, 200);
  refused = post("127.0.0.1", "b", 3);
  EXPECT_EQ(refused.status, 429);
  EXPECT_GT(retryAfter(refused), 0);
  EXPECT_LE(retryAfter(refused), 86400);
  EXPECT_EQ(post("127.0.0.1", "b", 2).status, 200);
  // One address with many installs: four times one install's rate, then refused.
  int ok = 0, limited = 0;
  for (int i = 0; i < 30; ++i) {
    const RawResponse r = post("127.0.0.70", "many-" + std::to_string(i), 1);
    ok += r.status == 200;
    limited += r.status == 429 && retryAfter(r) > 0;
  }
  EXPECT_EQ(ok, 20);
  EXPECT_EQ(limited, 10);
  EXPECT_EQ(post("127.0.0.71", "c", 1).status, 200) << "another address is not held back";
}

}  // namespace
}  // namespace server::testing
