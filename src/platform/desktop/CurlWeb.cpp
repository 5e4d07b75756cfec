/*
 * Sends HTTP requests through one libcurl multi handle driven by a worker thread. Send queues a
 * Transfer under the mutex and wakes the worker; Run validates it, sets it up, drives it and reads
 * its result, and Deliver turns that into a call of the callback. The mutex guards only the queue
 * and the stop flag. Easy handles and running transfers belong to the worker alone, and other
 * threads touch the multi handle only to wake it while the worker runs.
 */
#include "platform/desktop/CurlWeb.h"

#include <curl/curl.h>

#include <algorithm>
#include <map>

#include "base/Log.h"

namespace platform {
namespace {

CURLM* Multi(void* p) { return static_cast<CURLM*>(p); }

// Global set-up must happen once per process; call_once also makes a second service constructed at
// the same time wait until it is finished.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
  std::string body;
  std::size_t limit = 0;
  bool tooLong = false;
};

size_t Append(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  // The body never grows past the limit, so the subtraction can not wrap, while adding the sizes
  // could. With a limit of 10 and 7 bytes held, 3 more fit and 4 are refused.
  if (n > sink->limit - sink->body.size()) {
    // Returning less than was offered makes curl abort the transfer.
    sink->tooLong = true;
    return 0;
  }
  sink->body.append(data, n);
  return n;
}

// A line break inside a name or value would end that header and begin another one.
bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

}  // namespace

// One request with everything curl needs while it runs. Curl keeps raw pointers to the sink, the
// error buffer and the request body, so the object must stay at one address; it is therefore
// passed around by unique_ptr.
struct CurlWeb::Transfer {
  WebRequest request;
  WebCallback callback;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  Sink sink;
  char error[CURL_ERROR_SIZE] = {};

  // The easy handle goes first because it still refers to the header list, which curl does not
  // copy.
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
  }

  // A reason the request can not be sent, or empty.
  std::string Check() const {
    if (!IsHttpUrl(request.url)) return "not an http(s) address";
    for (const auto& [name, value] : request.headers) {
      if (name.empty() || HasLineBreak(name) || HasLineBreak(value) || name.find(':') != std::string::npos) {
        return "bad header";
      }
    }
    return {};
  }

  bool Setup() {
    easy = curl_easy_init();
    if (!easy) return false;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    // Keeps curl from using signals for timeouts, which do not mix with threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed; it reaches the callback as an ordinary answer with its 3xx
    // status.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Append);
    sink.limit = request.maxBodyBytes;
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    // An announced length over the limit is refused before any of it arrives.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    // 2.5 seconds become 2500 ms. Zero or less leaves curl's default, which is no overall time
    // limit.
    if (request.timeoutSeconds > 0) {
      curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutSeconds * 1000.0));
    }
    if (request.method == WebMethod::Post) {
      curl_easy_setopt(easy, CURLOPT_POST, 1L);
      // The explicit size lets the body contain zero bytes. Curl does not copy the data, so
      // request.body must stay unchanged until the transfer ends.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
      // curl would otherwise wait for "100 Continue" before sending larger bodies.
      headers = curl_slist_append(headers, "Expect:");
    }
    for (const auto& [name, value] : request.headers) {
      // The list copies the text, so the temporary string may go at once.
      headers = curl_slist_append(headers, (name + ": " + value).c_str());
    }
    if (headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    return true;
  }
};

CurlWeb::CurlWeb(PostToMainThread post) : _post(std::move(post)) {
  GlobalInit();
  _multi = curl_multi_init();
  // Started last, because Run uses the multi handle straight away.
  _worker = std::thread([this] { Run(); });
}

CurlWeb::~CurlWeb() {
  {
    std::lock_guard lock(_mutex);
    _stop = true;
  }
  // Cuts short the worker's wait so that join returns soon. The multi handle may be freed only
  // after the join, as the worker uses it to the end.
  curl_multi_wakeup(Multi(_multi));
  if (_worker.joinable()) _worker.join();
  curl_multi_cleanup(Multi(_multi));
}

std::size_t CurlWeb::Pending() const { return _pending->load(); }

void CurlWeb::Send(WebRequest request, WebCallback callback) {
  auto transfer = std::make_unique<Transfer>();
  transfer->request = std::move(request);
  transfer->callback = std::move(callback);
  // Counted before queueing: the worker could otherwise finish first and take the unsigned count
  // below zero.
  ++*_pending;
  {
    std::lock_guard lock(_mutex);
    _incoming.push_back(std::move(transfer));
  }
  curl_multi_wakeup(Multi(_multi));
}

// Frees the curl handle and buffers before the callback runs; the transfer must already be off the
// multi handle. The call holds the shared counter rather than this, so it may run after the
// service is destroyed.
void CurlWeb::Deliver(std::unique_ptr<Transfer> transfer, WebResponse response) {
  WebCallback callback = std::move(transfer->callback);
  transfer.reset();
  auto call = [pending = _pending, callback = std::move(callback), response = std::move(response)]() {
    // Lowered first, so a callback that asks Pending no longer finds its own request counted.
    --*pending;
    if (callback) callback(response);
  };
  if (!_post) {
    call();
    return;
  }
  try {
    _post(std::move(call));
  } catch (const std::exception& e) {
    base::Log::Exception(e, "[Web] Can not hand an answer to the main thread");
  }
}

void CurlWeb::Run() {
  std::map<CURL*, std::unique_ptr<Transfer>> active;
  for (;;) {
    std::vector<std::unique_ptr<Transfer>> fresh;
    {
      std::lock_guard lock(_mutex);
      if (_stop) break;
      // Taking the whole queue at once keeps the lock short, so Send does not wait for set-up
      // work.
      fresh.swap(_incoming);
    }
    for (auto& t : fresh) {
      std::string problem = t->Check();
      if (problem.empty() && !t->Setup()) problem = "can not create a transfer";
      if (problem.empty() && curl_multi_add_handle(Multi(_multi), t->easy) != CURLM_OK) {
        problem = "can not start the transfer";
      }
      if (!problem.empty()) {
        // Status 0 with an error text tells the caller that no HTTP answer exists.
        Deliver(std::move(t), WebResponse{0, {}, problem});
        continue;
      }
      CURL* easy = t->easy;
      active.emplace(easy, std::move(t));
    }

    int running = 0;
    curl_multi_perform(Multi(_multi), &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(Multi(_multi), &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURL* easy = msg->easy_handle;
      // Both values are copied out because removing the handle makes msg invalid.
      const CURLcode result = msg->data.result;
      curl_multi_remove_handle(Multi(_multi), easy);
      auto it = active.find(easy);
      if (it == active.end()) continue;
      std::unique_ptr<Transfer> t = std::move(it->second);
      active.erase(it);
      WebResponse response;
      // Only the transfer has to succeed: a 404 also lands here, with its status and body.
      if (result == CURLE_OK) {
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
        response.body = std::move(t->sink.body);
      } else if (t->sink.tooLong || result == CURLE_FILESIZE_EXCEEDED) {
        // The sink's flag is needed because curl reports a transfer aborted by Append only as a
        // general write error.
        response.error = "answer longer than " + std::to_string(t->request.maxBodyBytes) + " bytes";
      } else {
        // A cut-off answer counts as none.
        response.error = t->error[0] ? std::string(t->error) : std::string(curl_easy_strerror(result));
      }
      Deliver(std::move(t), std::move(response));
    }
    // Sleeps until a socket is ready, curl's own timer is due or a wakeup comes, and at most one
    // second.
    curl_multi_poll(Multi(_multi), nullptr, 0, 1000, nullptr);
  }
  // Handles must leave the multi handle before the map destroys them on return.
  for (auto& [easy, t] : active) curl_multi_remove_handle(Multi(_multi), easy);
}

}  // namespace platform
