/*
 * Runs the URL helpers on their own and sends real HTTP requests from CurlWeb to a server on the
 * loopback address. A request goes out on the test's thread, and its answer comes back as work
 * posted into MainQueue, so response callbacks run only while the test pumps that queue. Route
 * handlers run on the server's threads instead. Tests that check timing pair a slow handler with
 * an upper bound shorter than its delay.
 */
#include "platform/Web.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "base/Log.h"
#include "platform/desktop/CurlWeb.h"

using namespace platform;
using namespace std::chrono_literals;

namespace {

// A server on 127.0.0.1 for the length of a test.
class LocalServer {
 public:
  // Routes are registered before the listening thread exists, so no request can meet a half-built
  // table. The bind happens here and yields the port, which makes Url() usable at once. The loop
  // then waits for the listener, at most 500 rounds of 2 ms, about a second.
  explicit LocalServer(std::function<void(httplib::Server&)> routes) {
    routes(_server);
    _port = _server.bind_to_any_port("127.0.0.1");
    _thread = std::thread([this] { _server.listen_after_bind(); });
    for (int i = 0; i < 500 && !_server.is_running(); ++i) std::this_thread::sleep_for(2ms);
  }
  ~LocalServer() {
    // stop() makes listen_after_bind return; without it the join would wait forever, and
    // destroying a thread that is still joinable ends the process.
    _server.stop();
    _thread.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }
  int Port() const { return _port; }

 private:
  httplib::Server _server;
  int _port = 0;
  std::thread _thread;
};

// Stands in for the main thread: answers wait here until the test pumps them.
class MainQueue {
 public:
  // The returned function keeps a pointer to this queue, so the queue must outlive whoever holds
  // the poster. It locks because answers can be posted while the test thread is reading.
  PostToMainThread Poster() {
    return [this](std::function<void()> work) {
      std::lock_guard lock(_mutex);
      _work.push_back(std::move(work));
    };
  }
  // Runs queued work until `done` or the bounded wait for the server thread runs out.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      // The limit is checked between batches only, so a callback that runs long can overrun it.
      // `done` is also asked before the first batch, and a batch that has started runs to its end.
      if (std::chrono::steady_clock::now() > end) return false;
      std::deque<std::function<void()>> work;
      {
        std::lock_guard lock(_mutex);
        // Taking the whole batch under the lock and running it after the lock is released lets a
        // callback post more work; the mutex is not recursive, so running it inside would
        // deadlock.
        work.swap(_work);
      }
      if (work.empty()) std::this_thread::sleep_for(1ms);
      for (auto& w : work) w();
    }
    return true;
  }
  // Waits without running anything.
  bool WaitQueued(std::chrono::milliseconds limit = 5000ms) {
    // Lets a test observe the moment when an answer has arrived but its callback has not run yet.
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      {
        std::lock_guard lock(_mutex);
        if (!_work.empty()) return true;
      }
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(1ms);
    }
  }

 private:
  std::mutex _mutex;
  std::deque<std::function<void()>> _work;
};

class WebTest : public ::testing::Test {
 protected:
  void SetUp() override { base::Log::SetStderr(false); }

  // Makes the asynchronous call look synchronous by pumping until the callback has filled
  // `answer`. If nothing comes, the status is -1 and not 0, so a lost answer can't pass for the
  // status 0 that tests expect from a failed request.
  WebResponse SendAndWait(CurlWeb& web, WebRequest request) {
    std::optional<WebResponse> answer;
    web.Send(std::move(request), [&](const WebResponse& r) { answer = r; });
    EXPECT_TRUE(main.PumpUntil([&] { return answer.has_value(); }));
    return answer.value_or(WebResponse{-1, {}, "no answer"});
  }

  // A fixture member, so it outlives the CurlWeb objects, which are locals of the test bodies and
  // post into it.
  MainQueue main;
};

TEST(WebUrlTest, QueryValuesArePercentEncoded) {
  // The percent sign is encoded too (% becomes %25), so text that is already encoded gets encoded
  // again. Non-ASCII text goes byte by byte. The NUL case needs the explicit length 3, since a
  // plain literal would end after "a".
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"abcXYZ019-._~", "abcXYZ019-._~"},
      {"a b", "a%20b"},
      {"x&userId=other", "x%26userId%3Dother"},
      {"../#?/+%", "..%2F%23%3F%2F%2B%25"},
      {"\xC3\xA9", "%C3%A9"},
      {std::string("a\0b", 3), "a%00b"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(UrlEncodeQueryValue(in), out) << in;
}

TEST(WebUrlTest, OnlyAbsoluteHttpAddresses) {
  for (const char* good : {"http://127.0.0.1:8080/a?b=c", "https://save.example", "https://h/p"}) {
    EXPECT_TRUE(IsHttpUrl(good)) << good;
  }
  // Covers a missing host, other schemes, a missing scheme, and a missing colon. Spaces and line
  // breaks are refused as well, because either would break up the request line.
  for (const char* bad : {"", "http://", "https:///path", "ftp://host/file", "file:///etc/passwd",
                          "save.example/user_data", "http://host/a b", "http://host/\r\nX: y", "HTTP//host"}) {
    EXPECT_FALSE(IsHttpUrl(bad)) << bad;
  }
}

TEST_F(WebTest, GetReturnsStatusAndBodyThroughThePoster) {
  std::string seenUserId;
  LocalServer server([&](httplib::Server& s) {
    s.Get("/user_data/download", [&](const httplib::Request& req, httplib::Response& res) {
      seenUserId = req.get_param_value("userId");
      res.set_content(R"({"success":true})", "application/json");
    });
  });
  CurlWeb web(main.Poster());
  std::optional<WebResponse> answer;
  // Each special character tests the encoding: a raw & would end the parameter, and the server
  // would see only "a b" as the user id.
  const std::string id = "a b&userId=x/\xC3\xA9";
  web.Send(WebRequest::Get(server.Url("/user_data/download?userId=" + UrlEncodeQueryValue(id)), 5),
           [&](const WebResponse& r) { answer = r; });
  EXPECT_EQ(web.Pending(), 1u);
  // Nothing is called behind the main thread's back: the answer waits in its queue.
  ASSERT_TRUE(main.WaitQueued());
  EXPECT_FALSE(answer.has_value());
  ASSERT_TRUE(main.PumpUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(answer->status, 200);
  EXPECT_EQ(answer->body, R"({"success":true})");
  EXPECT_TRUE(answer->error.empty());
  EXPECT_EQ(seenUserId, id);
  EXPECT_EQ(web.Pending(), 0u);
}

TEST_F(WebTest, PostSendsTheRawBodyAndHeaders) {
  std::string seenBody, seenType, seenExtra;
  LocalServer server([&](httplib::Server& s) {
    s.Post("/user_data/upload", [&](const httplib::Request& req, httplib::Response& res) {
      seenBody = req.body;
      seenType = req.get_header_value("Content-Type");
      seenExtra = req.get_header_value("X-Extra");
      res.status = 201;
      res.set_content("stored", "text/plain");
    });
  });
  CurlWeb web(main.Poster());
  // Large enough that curl would otherwise ask for "100 Continue".
  std::string body = R"({"userId":"p1","data":")" + std::string(4000, 'x') + std::string("\0\"}", 3);
  auto request = WebRequest::Post(server.Url("/user_data/upload"), body);
  request.headers = {{"Content-Type", "application/json"}, {"X-Extra", "1"}};
  const WebResponse r = SendAndWait(web, std::move(request));
  EXPECT_EQ(r.status, 201);
  EXPECT_EQ(r.body, "stored");
  // The body has a NUL after its 4000 x's, so equality also proves that it is sent by length and
  // not up to the first zero byte.
  EXPECT_EQ(seenBody, body);
  EXPECT_EQ(seenType, "application/json");
  EXPECT_EQ(seenExtra, "1");
}

TEST_F(WebTest, ErrorStatusesKeepTheirBody) {
  LocalServer server([](httplib::Server& s) {
    s.Get("/fail", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.get_param_value("code"));
      res.set_content("failed " + req.get_param_value("code"), "text/plain");
    });
  });
  CurlWeb web(main.Poster());
  // An HTTP error status is still an answer: the code and body come through and `error` stays
  // empty. Only a request without an answer gives status 0 and a reason.
  for (int code : {404, 500, 503}) {
    const WebResponse r = SendAndWait(web, WebRequest::Get(server.Url("/fail?code=" + std::to_string(code)), 5));
    EXPECT_EQ(r.status, code);
    EXPECT_EQ(r.body, "failed " + std::to_string(code));
    EXPECT_TRUE(r.error.empty());
  }
}

TEST_F(WebTest, NoAnswerIsStatusZeroWithAReason) {
  std::string refusedUrl;
  {
    // The block ends the server, so nothing listens on its port any more, while the URL copied out
    // of it still names that port.
    LocalServer closed([](httplib::Server&) {});
    refusedUrl = closed.Url("/x");
  }
  CurlWeb web(main.Poster());
  const WebResponse refused = SendAndWait(web, WebRequest::Get(refusedUrl, 5));
  EXPECT_EQ(refused.status, 0);
  EXPECT_FALSE(refused.error.empty());

  LocalServer slow([](httplib::Server& s) {
    s.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(1500ms);
      res.set_content("late", "text/plain");
    });
  });
  const auto start = std::chrono::steady_clock::now();
  // The client gives up after 0.2 s and the handler needs 1.5 s. Staying under 1400 ms therefore
  // shows that the timeout ended the request, not the late answer.
  const WebResponse late = SendAndWait(web, WebRequest::Get(slow.Url("/slow"), 0.2));
  EXPECT_EQ(late.status, 0);
  EXPECT_TRUE(late.body.empty());
  EXPECT_FALSE(late.error.empty());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1400ms);
}

TEST_F(WebTest, RequestsThatMustNotGoOutAreRefused) {
  std::atomic<int> hits = 0;
  LocalServer server(
      [&](httplib::Server& s) { s.Get("/x", [&](const httplib::Request&, httplib::Response&) { ++hits; }); });
  CurlWeb web(main.Poster());
  auto injected = WebRequest::Get(server.Url("/x"), 5);
  // Sent as it stands, this value would end its header line and add a second header, X-Admin.
  injected.headers = {{"X-Id", "1\r\nX-Admin: yes"}};
  std::vector<WebRequest> requests = {WebRequest::Get("file:///etc/hostname", 5),
                                      WebRequest::Get("ftp://127.0.0.1/x", 5), std::move(injected)};
  for (auto& request : requests) {
    const WebResponse r = SendAndWait(web, std::move(request));
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.error.empty());
  }
  // Only the third request names this server over HTTP, so the counter speaks for the header case;
  // the file and ftp addresses are covered by status and error.
  EXPECT_EQ(hits.load(), 0);
}

TEST_F(WebTest, ASlowRequestDoesNotHoldUpOthers) {
  LocalServer server([](httplib::Server& s) {
    s.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(800ms);
      res.set_content("slow", "text/plain");
    });
    s.Get("/fast", [](const httplib::Request&, httplib::Response& res) { res.set_content("fast", "text/plain"); });
  });
  CurlWeb web(main.Poster());
  std::vector<std::string> order;
  // The slow request goes first, so "fast" can come first in `order` only if the two run side by
  // side.
  web.Send(WebRequest::Get(server.Url("/slow"), 5), [&](const WebResponse& r) { order.push_back(r.body); });
  web.Send(WebRequest::Get(server.Url("/fast"), 5), [&](const WebResponse& r) { order.push_back(r.body); });
  ASSERT_TRUE(main.PumpUntil([&] { return order.size() == 2; }));
  EXPECT_EQ(order, (std::vector<std::string>{"fast", "slow"}));
}

TEST_F(WebTest, AnswersOverTheLimitCountAsNone) {
  const std::string big(300 * 1024, 'x');
  LocalServer server([&](httplib::Server& s) {
    s.Get("/sized", [&](const httplib::Request&, httplib::Response& res) { res.set_content(big, "text/plain"); });
    // No length announced: the limit has to hold while the body streams in.
    s.Get("/streamed", [&](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [&](size_t offset, httplib::DataSink& sink) {
        // `offset` is the number of bytes already sent. The 307200 bytes go out as 18 chunks of
        // 16384 and a last one of 12288, then done() closes the stream.
        if (offset >= big.size()) {
          sink.done();
          return true;
        }
        return sink.write(big.data() + offset, std::min<size_t>(16 * 1024, big.size() - offset));
      });
    });
  });
  CurlWeb web(main.Poster());
  for (const char* path : {"/sized", "/streamed"}) {
    SCOPED_TRACE(path);
    auto capped = WebRequest::Get(server.Url(path), 5);
    // 65536 bytes is exactly four chunks of the streamed answer, so the fifth one crosses the
    // limit. What had arrived by then is dropped, not returned as a partial body.
    capped.maxBodyBytes = 64 * 1024;
    const WebResponse r = SendAndWait(web, std::move(capped));
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
    EXPECT_NE(r.error.find("answer longer than 65536 bytes"), std::string::npos) << r.error;

    auto exact = WebRequest::Get(server.Url(path), 5);
    // The limit is inclusive: a body of exactly maxBodyBytes is accepted.
    exact.maxBodyBytes = big.size();
    const WebResponse whole = SendAndWait(web, std::move(exact));
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body.size(), big.size());
  }
  EXPECT_EQ(WebRequest::Get("http://h/").maxBodyBytes, WebRequest::kDefaultMaxBodyBytes);
}

TEST_F(WebTest, DestroyingTheServiceDropsUnfinishedRequests) {
  std::atomic<bool> arrived = false;
  LocalServer server([&](httplib::Server& s) {
    s.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
      arrived = true;
      std::this_thread::sleep_for(500ms);
      res.set_content("late", "text/plain");
    });
  });
  bool called = false;
  const auto start = std::chrono::steady_clock::now();
  {
    CurlWeb web(main.Poster());
    web.Send(WebRequest::Get(server.Url("/slow"), 5), [&](const WebResponse&) { called = true; });
    // Waits until the handler is running, so the service is destroyed with a request truly in
    // flight and not one still waiting to be sent.
    for (int i = 0; i < 2000 && !arrived; ++i) std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(arrived);
  }
  // The handler sleeps for 500 ms, so finishing within 450 ms means the destructor did not wait
  // for the answer.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 450ms);
  // The condition is never true, so this pumps for the full 100 ms and would run a callback that
  // had been queued despite the destruction.
  main.PumpUntil([] { return false; }, 100ms);
  EXPECT_FALSE(called);
}

}  // namespace
