// The report queue: bounded (oldest dropped), kept on disk across a restart, sent in batches only while
// sending is on, and a batch removed only when the server took it.
#include "platform/desktop/TelemetryQueue.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "base/Log.h"
#include "platform/Files.h"
#include "platform/desktop/CurlWeb.h"
#include "platform/desktop/ServerRemoteConfig.h"

using namespace platform;
using namespace std::chrono_literals;
using nlohmann::json;

namespace {

class Folder {
 public:
  Folder()
      : path(std::filesystem::temp_directory_path() / ("tessel-telemetry-" + std::to_string(std::random_device{}()))) {
    std::filesystem::create_directories(path);
  }
  ~Folder() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

// Records the batches it receives; answers `status`.
class Collector {
 public:
  Collector() {
    // Runs on the server's thread, hence the lock. A batch is kept when the answer is 200, but the
    // authorization is noted for refused requests too, which lets a test see that an attempt was
    // made.
    _server.Post("/events", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      res.status = status;
      if (status == 200) batches.push_back(json::parse(req.body));
      authorizations.push_back(req.get_header_value("Authorization"));
      res.set_content("{}", "application/json");
    });
    // One request per connection, so stopping does not wait for an idle client.
    _server.set_keep_alive_max_count(1);
    // Binding before the thread starts fixes the port, so Url() is valid once the constructor
    // returns.
    _port = _server.bind_to_any_port("127.0.0.1");
    _thread = std::thread([this] { _server.listen_after_bind(); });
    while (!_server.is_running()) std::this_thread::sleep_for(1ms);
  }
  // Stopping makes the listening call return; without it the join would wait forever.
  ~Collector() {
    _server.stop();
    _thread.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(_port) + "/events"; }
  // Takes the mutex itself, so a caller that already holds it would deadlock.
  std::size_t ItemCount() {
    std::lock_guard lock(mutex);
    std::size_t n = 0;
    for (const auto& b : batches) n += b["items"].size();
    return n;
  }

  // Guards the three members below, which the server's thread and the test both use.
  std::mutex mutex;
  int status = 200;
  std::vector<json> batches;
  std::vector<std::string> authorizations;

 private:
  httplib::Server _server;
  int _port = 0;
  std::thread _thread;
};

// Batches of four and a 20 ms interval keep the sending tests short and the batch counts easy to
// predict.
TelemetryQueue::Options Options(const std::string& url, const std::filesystem::path& file, std::size_t max = 100) {
  TelemetryQueue::Options o;
  o.url = url;
  o.file = file;
  o.maxItems = max;
  o.batchSize = 4;
  o.interval = 20ms;
  return o;
}

// Polls every 5 ms until the condition holds. Running past the limit returns false, so a broken
// queue fails the test instead of hanging it.
template <class F>
bool WaitFor(F done, std::chrono::milliseconds limit = 5s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

TEST(TelemetryQueueTest, SurvivesARestartAndStaysBounded) {
  Folder folder;
  const auto file = folder.path / "q" / "analytics.jsonl";
  {
    TelemetryQueue queue(nullptr, Options("", file, 5));
    // Eight items into five places: 0, 1 and 2 are dropped, and 3 to 7 remain.
    for (int i = 0; i < 8; ++i) queue.Push({{"n", i}});
    EXPECT_EQ(queue.Size(), 5u);
    EXPECT_EQ(queue.Dropped(), 3u);
  }
  TelemetryQueue again(nullptr, Options("", file, 5));
  ASSERT_EQ(again.Size(), 5u);
  // The reloaded queue is full, so this push drops 3 and leaves 4 to 8.
  again.Push({{"n", 8}});
  // Puts the change on disk while this queue is still alive, because the queues created next read
  // the same file.
  again.WriteNow();
  // The oldest went first: 4..8 remain, in order.
  TelemetryQueue third(nullptr, Options("", file, 5));
  Collector server;
  CurlWeb web;  // gone before the server, so no kept-alive connection holds up its stop
  TelemetryQueue sender(&web, Options(server.Url(), file, 5));
  sender.SetSending(true);
  ASSERT_TRUE(WaitFor([&] { return server.ItemCount() == 5; }));
  std::vector<int> seen;
  for (const auto& batch : server.batches)
    for (const auto& item : batch["items"]) seen.push_back(item["n"]);
  // Five items in batches of four need two requests; the flat list shows that the order holds
  // across them.
  EXPECT_EQ(seen, (std::vector<int>{4, 5, 6, 7, 8}));
  // This queue loaded its own copy, which sending from another instance does not reduce.
  EXPECT_EQ(third.Size(), 5u);
}

TEST(TelemetryQueueTest, SendsNothingUntilSendingIsOnThenEverythingInBatches) {
  Folder folder;
  Collector server;
  CurlWeb web;  // gone before the server, so no kept-alive connection holds up its stop
  TelemetryQueue queue(&web, Options(server.Url(), folder.path / "q.jsonl"));
  queue.SetIdentity("", "abc123");
  for (int i = 0; i < 10; ++i) queue.Push({{"n", i}});
  // Spans several 20 ms intervals, so a queue that ignored the switch would have sent by now.
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(server.ItemCount(), 0u);

  queue.SetSending(true);
  // An item leaves the queue after the server took it, so an empty queue means that all ten have
  // arrived.
  ASSERT_TRUE(WaitFor([&] { return queue.Size() == 0; }));
  // Called before the lock below, because ItemCount locks the same mutex.
  EXPECT_EQ(server.ItemCount(), 10u);
  std::lock_guard lock(server.mutex);
  EXPECT_EQ(server.batches.size(), 3u);  // 4 + 4 + 2
  EXPECT_EQ(server.batches[0]["installId"], "abc123");
  // Without a token the install id travels in the body, and the Authorization header reads as
  // empty.
  EXPECT_EQ(server.authorizations[0], "");
}

TEST(TelemetryQueueTest, ATokenReplacesTheInstallIdAndARefusedBatchStays) {
  Folder folder;
  Collector server;
  CurlWeb web;  // gone before the server, so no kept-alive connection holds up its stop
  // Set before the queue exists, so the first attempt is certain to be refused.
  server.status = 503;
  TelemetryQueue queue(&web, Options(server.Url(), folder.path / "q.jsonl"));
  queue.SetIdentity("tok", "abc123");
  queue.Push({{"n", 1}});
  queue.SetSending(true);
  // Waits for an authorization, since a refused request adds no batch.
  ASSERT_TRUE(WaitFor([&] {
    std::lock_guard lock(server.mutex);
    return !server.authorizations.empty();
  }));
  EXPECT_EQ(queue.Size(), 1u);
  {
    // The block releases the mutex before the wait, as the handler needs it to answer the retry.
    std::lock_guard lock(server.mutex);
    server.status = 200;
  }
  // The longer limit leaves time for another attempt after the refusal.
  ASSERT_TRUE(WaitFor([&] { return queue.Size() == 0; }, 10s));
  std::lock_guard lock(server.mutex);
  EXPECT_EQ(server.authorizations.back(), "Bearer tok");
  // The last batch is one the server accepted; with a token, the install id is left out of it.
  EXPECT_FALSE(server.batches.back().contains("installId"));
}

// A browser page's turns in miniature: timers and web answers run on this one thread, when due.
class PageLoop final : public IWeb {
 public:
  using Clock = std::chrono::steady_clock;
  void After(std::chrono::milliseconds delay, std::function<void()> work) {
    _timers.push_back({Clock::now() + delay, std::move(work)});
  }
  void Send(WebRequest request, WebCallback callback) override {
    bodies.push_back(json::parse(request.body));
    const int answer = status;
    _answers.push_back([callback = std::move(callback), answer] {
      WebResponse r;
      r.status = answer;
      callback(r);
    });
  }
  // Takes turns until `done` or `limit`; false on the limit.
  template <class F>
  bool Until(F done, std::chrono::milliseconds limit = 5s) {
    const auto end = Clock::now() + limit;
    while (!done()) {
      if (Clock::now() > end) return false;
      Turn();
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  void Turn() {
    auto answers = std::move(_answers);
    _answers.clear();
    for (auto& a : answers) a();
    const auto now = Clock::now();
    std::vector<std::function<void()>> due;
    for (std::size_t i = 0; i < _timers.size();) {
      if (_timers[i].first <= now) {
        due.push_back(std::move(_timers[i].second));
        _timers.erase(_timers.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
    for (auto& w : due) w();
  }
  std::size_t Timers() const { return _timers.size(); }
  std::size_t Answers() const { return _answers.size(); }

  int status = 200;
  std::vector<json> bodies;

 private:
  std::vector<std::pair<Clock::time_point, std::function<void()>>> _timers;
  std::vector<std::function<void()>> _answers;
};

std::size_t Items(const std::vector<json>& bodies) {
  std::size_t n = 0;
  for (const auto& b : bodies) n += b["items"].size();
  return n;
}

// Without threads (the browser build) the queue's work happens only in its timers, on the page's thread.
TEST(TelemetryQueueTest, WithoutAWorkerTimersSendRetryWriteAndThenRest) {
  Folder folder;
  const auto file = folder.path / "q.jsonl";
  PageLoop page;
  auto options = Options("http://127.0.0.1:1/events", file);
  options.schedule = [&page](std::chrono::milliseconds d, std::function<void()> w) { page.After(d, std::move(w)); };
  {
    TelemetryQueue queue(&page, options);
    queue.SetIdentity("", "abc123");
    for (int i = 0; i < 6; ++i) queue.Push({{"n", i}});
    std::this_thread::sleep_for(60ms);
    EXPECT_TRUE(page.bodies.empty()) << "nothing goes out between the page's turns";
    ASSERT_TRUE(page.Until([&] { return Files::Exists(file); })) << "the timers write the file";
    EXPECT_TRUE(page.bodies.empty()) << "nor before sending is on";

    page.status = 503;
    queue.SetSending(true);
    ASSERT_TRUE(page.Until([&] { return page.bodies.size() == 1 && page.Answers() == 0; }));
    EXPECT_EQ(queue.Size(), 6u) << "a refused batch stays";
    page.status = 200;
    ASSERT_TRUE(page.Until([&] { return queue.Size() == 0; }));
    EXPECT_EQ(queue.Delivered(), 6u);
    EXPECT_EQ(Items(page.bodies), 4u + 6u);  // the refused 4, then 4 + 2
    EXPECT_EQ(page.bodies.back()["installId"], "abc123");
    // Everything sent and written: the last pass leaves no timer behind (an idle page does no work).
    ASSERT_TRUE(page.Until([&] { return page.Timers() == 0; }));
    EXPECT_EQ(Files::ReadText(file), "");

    queue.SetSending(false);
    queue.Push({{"n", 6}});
  }
  // Gone before its timers ran: they find no queue, and what was pushed is on disk.
  page.Turn();
  std::this_thread::sleep_for(30ms);
  page.Turn();
  TelemetryQueue again(nullptr, Options("", file));
  EXPECT_EQ(again.Size(), 1u);
}

TEST(TelemetryQueueTest, InstallIdIsMadeOnceAndKept) {
  Folder folder;
  const std::string id = LoadOrCreateInstallId(folder.path / "install_id");
  EXPECT_EQ(id.size(), 32u);
  // The second call finds the file of the first and returns the same id.
  EXPECT_EQ(LoadOrCreateInstallId(folder.path / "install_id"), id);
}

TEST(ServerRemoteConfigTest, ActivatesAGoodFetchAndCachesItForAnOfflineStart) {
  Folder folder;
  const auto cache = folder.path / "remote_config.json";
  CurlWeb web;
  httplib::Server http;
  std::string document = R"({"rate_config": "{\"minWinGame\": 10}", "ingame_hint_configs": {"watchAdReward": 9}})";
  http.Get("/remote_config",
           [&](const httplib::Request&, httplib::Response& res) { res.set_content(document, "application/json"); });
  http.set_keep_alive_max_count(1);
  const int port = http.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { http.listen_after_bind(); });
  while (!http.is_running()) std::this_thread::sleep_for(1ms);
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/remote_config";
  {
    ServerRemoteConfig config(web, url, cache);
    EXPECT_EQ(config.GetString("rate_config"), "");
    std::atomic<bool> done = false;
    config.FetchAndActivate([&] { done = true; });
    ASSERT_TRUE(WaitFor([&] { return done.load(); }));
    EXPECT_EQ(config.GetString("rate_config"), R"({"minWinGame": 10})");
    EXPECT_EQ(json::parse(config.GetString("ingame_hint_configs")), json::parse(R"({"watchAdReward": 9})"));
  }
  http.stop();
  thread.join();
  // Offline now: the cached values are active from the start, and a failed fetch keeps them.
  ServerRemoteConfig offline(web, url, cache);
  EXPECT_EQ(offline.GetString("rate_config"), R"({"minWinGame": 10})");
  std::atomic<bool> done = false;
  offline.FetchAndActivate([&] { done = true; });
  ASSERT_TRUE(WaitFor([&] { return done.load(); }));
  EXPECT_EQ(offline.GetString("rate_config"), R"({"minWinGame": 10})");
  EXPECT_EQ(offline.GetString("absent"), "");
}

// A server down for N minutes, tried by one queue as its back-off allows and by a second sharing the
// notice: one warning for the whole outage, a number of tries that grows slowly, and after an
// answer a new outage is a new warning and the waits start short again.
TEST(TelemetryQueueTest, AnOutageIsOneWarningOverSimulatedMinutesAndTheRetriesBackOff) {
  struct Case {
    int minutes;
    std::size_t tries;  // 0, 5, 15, 35, 75, 155, 315, 615 s, then every 300 s
  } cases[] = {{1, 4}, {15, 8}, {60, 17}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutes);
    base::LogCapture log;
    auto notice = std::make_shared<OutageNotice>();
    SendBackoff analytics(5s, 5min), crash(5s, 5min);
    const auto start = SendBackoff::Clock::time_point{};
    const auto end = start + std::chrono::minutes(c.minutes);
    std::size_t tries = 0;
    for (auto at = start; at <= end; ++tries) {
      notice->Failed("http://tessel.test/analytics/events", 0, "Couldn't connect to server");
      at = analytics.Failed(at);
    }
    for (auto at = start + 2s; at <= end;) {
      notice->Failed("http://tessel.test/crash_reports", 0, "Couldn't connect to server");
      at = crash.Failed(at);
    }
    EXPECT_EQ(tries, c.tries);
    EXPECT_EQ(log.Count("[Telemetry]", base::LogLevel::Warning), 1) << "one line for the outage";
    EXPECT_EQ(notice->Outages(), 1u);

    notice->Succeeded("http://tessel.test/analytics/events");
    analytics.Succeeded();
    EXPECT_EQ(log.Count("takes reports again", base::LogLevel::Info), 1);
    notice->Succeeded("http://tessel.test/crash_reports");
    EXPECT_EQ(log.Count("takes reports again"), 1) << "the end of an outage is said once";
    EXPECT_EQ(analytics.Failed(end) - end, std::chrono::milliseconds(5s)) << "a new outage starts short";
    notice->Failed("http://tessel.test/analytics/events", 503, "");
    EXPECT_EQ(log.Count("[Telemetry]", base::LogLevel::Warning), 2);
    EXPECT_EQ(notice->Outages(), 2u);
  }
}

// The real queues against an address nobody listens on: many failed sends, one warning.
TEST(TelemetryQueueTest, TwoQueuesOfAnUnreachableServerSayItOnce) {
  base::LogCapture log;
  Folder folder;
  CurlWeb web;
  auto notice = std::make_shared<OutageNotice>();
  auto options = [&](const char* name) {
    auto o = Options("http://127.0.0.1:1/events", folder.path / name);
    o.interval = 2ms;  // first retry after 10 ms
    o.retryMax = 20ms;
    o.outage = notice;
    return o;
  };
  TelemetryQueue analytics(&web, options("a.jsonl")), crash(&web, options("c.jsonl"));
  for (auto* q : {&analytics, &crash}) {
    q->Push({{"n", 1}});
    q->SetSending(true);
  }
  ASSERT_TRUE(WaitFor([&] { return analytics.FailedSends() >= 6 && crash.FailedSends() >= 6; }, 10s));
  EXPECT_EQ(log.Count("[Telemetry]", base::LogLevel::Warning), 1) << log.Count("[Telemetry]");
  EXPECT_EQ(log.Count("does not answer", base::LogLevel::Warning), 1);
  EXPECT_EQ(analytics.Size(), 1u);
  EXPECT_TRUE(notice->Down());
}

// A server that refuses, then takes: one warning, one line when it is back, everything delivered.
TEST(TelemetryQueueTest, ARefusingServerIsOneWarningAndItsReturnOneLine) {
  base::LogCapture log;
  Folder folder;
  Collector server;
  CurlWeb web;  // gone before the server, so no kept-alive connection holds up its stop
  server.status = 503;
  auto o = Options(server.Url(), folder.path / "q.jsonl");
  o.interval = 2ms;
  o.retryMax = 20ms;
  TelemetryQueue queue(&web, o);
  queue.Push({{"n", 1}});
  queue.SetSending(true);
  ASSERT_TRUE(WaitFor([&] { return queue.FailedSends() >= 4; }));
  {
    std::lock_guard lock(server.mutex);
    server.status = 200;
  }
  ASSERT_TRUE(WaitFor([&] { return queue.Size() == 0; }));
  EXPECT_EQ(log.Count("refused a batch (503", base::LogLevel::Warning), 1);
  EXPECT_EQ(log.Count("[Telemetry]", base::LogLevel::Warning), 1);
  EXPECT_EQ(log.Count("takes reports again", base::LogLevel::Info), 1);
}

}  // namespace
