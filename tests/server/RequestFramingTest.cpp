// The front's framing of raw bytes without a socket: what reaches a handler, and which bytes are
// refused with which status.
#include <gtest/gtest.h>

#include <string>

#include "server/HttpServer.h"

namespace server::testing {
namespace {

// Feeds byte strings straight to FrameRequests, under limits small enough for short literals to
// cross: 16 body bytes and 256 header bytes. The tests then read the framed requests, the refusal
// status, and the keepAlive and partial flags. Options not set here keep their defaults, so a test
// that needs another setting changes its own copy.
HttpOptions Small() {
  HttpOptions options;
  options.maxBodyBytes = 16;
  options.maxHeaderBytes = 256;
  return options;
}

TEST(RequestFramingTest, PipelinedRequestsComeOutInOrderUntilOneAsksToClose) {
  // The third of these four requests asks to close, so the fourth must not come out: three
  // requests, keepAlive false, and still no refusal.
  const std::string bytes =
      "POST /user_data/upload HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer abc\r\nContent-Length: 2\r\n\r\n{}"
      "POST /analytics/events HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n"
      "GET /user_data/download?userId=p%2D1+x HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"
      "GET /never HTTP/1.1\r\nHost: x\r\n\r\n";
  const FramedRequests framed = FrameRequests(bytes, Small());
  ASSERT_EQ(framed.requests.size(), 3u);
  EXPECT_EQ(framed.refusal, 0);
  EXPECT_FALSE(framed.keepAlive);
  EXPECT_EQ(framed.requests[0].path, "/user_data/upload");
  EXPECT_EQ(framed.requests[0].body, "{}");
  EXPECT_EQ(framed.requests[0].authorization, "Bearer abc");
  // The chunks "abc" and "de" are joined, with their sizes and line ends dropped.
  EXPECT_EQ(framed.requests[1].body, "abcde");
  EXPECT_EQ(framed.requests[2].method, "GET");
  EXPECT_EQ(framed.requests[2].path, "/user_data/download");
  // %2D decodes to '-' and '+' to a space. The fallback "-" differs from the expected text, so a
  // missing parameter fails too.
  EXPECT_EQ(framed.requests[2].Param("userId").value_or("-"), "p-1 x");
}

TEST(RequestFramingTest, RefusesWhatCouldHideOrSwellARequest) {
  // The numbers sit just past Small()'s limits. A declared length of 17 is refused with no body
  // byte sent, and two chunks of 9 fit one by one but add up to 18.
  const struct {
    const char* what;
    std::string bytes;
    int status;
  } cases[] = {
      {"a coding other than chunked", "POST /x HTTP/1.1\r\nTransfer-Encoding: gzip\r\nContent-Length: 3\r\n\r\nabc",
       400},
      {"two codings", "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
       400},
      {"two lengths", "POST /x HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", 400},
      {"a body past the limit", "POST /x HTTP/1.1\r\nContent-Length: 17\r\n\r\n", 413},
      {"chunks past the limit",
       "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n9\r\n123456789\r\n9\r\n123456789\r\n", 413},
      {"a header past the limit", "GET /x HTTP/1.1\r\nX-Long: " + std::string(300, 'a') + "\r\n\r\n", 431},
      {"garbage", "\x01\x02 / HTTP/1.1\r\n\r\n", 400},
  };
  for (const auto& c : cases) {
    const FramedRequests framed = FrameRequests(c.bytes, Small());
    EXPECT_EQ(framed.refusal, c.status) << c.what;
    EXPECT_TRUE(framed.requests.empty()) << c.what;
  }
}

TEST(RequestFramingTest, AnUnfinishedRequestIsPartialAndTheForwardedAddressTrustedOnlyWhenAsked) {
  // The second request announces 5 body bytes and brings 2, so it is partial and only the first
  // comes out.
  const std::string bytes =
      "GET /a HTTP/1.1\r\nX-Forwarded-For: 10.0.0.9, 203.0.113.7 \r\n\r\n"
      "POST /b HTTP/1.1\r\nContent-Length: 5\r\n\r\nab";
  HttpOptions options = Small();
  FramedRequests framed = FrameRequests(bytes, options);
  ASSERT_EQ(framed.requests.size(), 1u);
  EXPECT_TRUE(framed.partial);
  EXPECT_EQ(framed.requests[0].remoteAddress, "-");
  options.trustForwardedFor = true;
  framed = FrameRequests(bytes, options);
  ASSERT_EQ(framed.requests.size(), 1u);
  // The last address in the list counts, without the space after it.
  EXPECT_EQ(framed.requests[0].remoteAddress, "203.0.113.7");
}

}  // namespace
}  // namespace server::testing
