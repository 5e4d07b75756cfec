#pragma once
// Web requests: GET with a time-out, POST with a raw body and headers; the answer is the status code
// and the body text. Requests run off the main thread; the answer comes back through the function the
// implementation was given to post work to the main thread (the game passes Runner::CallOnMainThread).
//
//   platform::WebRequest req = platform::WebRequest::Get(url, 10.0);
//   web.Send(std::move(req), [](const platform::WebResponse& r) { ... r.status, r.body ... });
//
// status is the HTTP status code, or 0 when no response arrived (refused, time-out, bad address);
// error then says why. Only http and https addresses are requested, and redirects are not followed.
// An answer longer than the request's maxBodyBytes is cut off and counts as none, so a broken or
// hostile server can not fill the memory.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

enum class WebMethod { Get, Post };

struct WebRequest {
  WebMethod method = WebMethod::Get;
  std::string url;
  std::string body;  // POST only, sent as given
  std::vector<std::pair<std::string, std::string>> headers;
  double timeoutSeconds = 0;  // 0: no time-out
  std::size_t maxBodyBytes = kDefaultMaxBodyBytes;

  static constexpr std::size_t kDefaultMaxBodyBytes = 1024 * 1024;

  static WebRequest Get(std::string url, double timeoutSeconds = 0) {
    WebRequest r;
    r.url = std::move(url);
    r.timeoutSeconds = timeoutSeconds;
    return r;
  }
  static WebRequest Post(std::string url, std::string body, double timeoutSeconds = 0) {
    WebRequest r;
    r.method = WebMethod::Post;
    r.url = std::move(url);
    r.body = std::move(body);
    r.timeoutSeconds = timeoutSeconds;
    return r;
  }
};

struct WebResponse {
  long status = 0;
  std::string body;
  std::string error;  // empty when a response arrived
};

using WebCallback = std::function<void(const WebResponse&)>;
// Hands a piece of work to the main thread.
using PostToMainThread = std::function<void(std::function<void()>)>;

class IWeb {
 public:
  virtual ~IWeb() = default;
  // The callback is called exactly once, through the main-thread poster, unless the service is
  // destroyed first.
  virtual void Send(WebRequest request, WebCallback callback) = 0;
};

// Percent-encodes a query value: every byte except A-Z a-z 0-9 - . _ ~ becomes %XX.
inline std::string UrlEncodeQueryValue(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (unsigned char c : value) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~';
    if (plain) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0xF]);
    }
  }
  return out;
}

// True for an absolute http:// or https:// address with a host and no spaces or control characters.
inline bool IsHttpUrl(std::string_view url) {
  std::string_view rest;
  if (url.starts_with("http://")) {
    rest = url.substr(7);
  } else if (url.starts_with("https://")) {
    rest = url.substr(8);
  } else {
    return false;
  }
  if (rest.empty() || rest.front() == '/' || rest.front() == ':' || rest.front() == '?') return false;
  for (char ch : url) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7F) return false;
  }
  return true;
}

}  // namespace platform
