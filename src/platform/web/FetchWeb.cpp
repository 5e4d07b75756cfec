// Web requests in the browser: the CurlWeb interface over emscripten_fetch, so the game's services stay
// the same. The browser follows redirects itself and sends only what CORS allows; answers arrive on
// the main thread between frames.
// The native build globs this folder too; only emscripten compiles it.
#ifdef __EMSCRIPTEN__
#include <emscripten/fetch.h>

#include <cstring>
#include <string>

#include "base/Log.h"
#include "platform/desktop/CurlWeb.h"

namespace platform {

// Unused here: the libcurl worker's queue entry.
struct CurlWeb::Transfer {};

namespace {

// One request in flight (CurlWeb's own Transfer belongs to its libcurl worker).
struct FetchTransfer {
  WebCallback callback;
  PostToMainThread post;
  std::shared_ptr<std::atomic<std::size_t>> pending;
  std::shared_ptr<bool> alive;  // false once the service is gone: the answer is dropped
  std::size_t maxBodyBytes = WebRequest::kDefaultMaxBodyBytes;
  std::string body;
  std::vector<std::string> headerText;
  std::vector<const char*> headers;
};

void Finish(emscripten_fetch_t* fetch, bool arrived) {
  auto* t = static_cast<FetchTransfer*>(fetch->userData);
  WebResponse r;
  r.status = arrived ? fetch->status : 0;
  if (arrived && fetch->numBytes > t->maxBodyBytes) {
    // The browser holds it already, but nothing copies or parses it.
    r.status = 0;
    r.error = "answer longer than " + std::to_string(t->maxBodyBytes) + " bytes";
  } else {
    if (fetch->data && fetch->numBytes > 0) r.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
    if (r.status == 0) r.error = fetch->statusText[0] ? fetch->statusText : "no response (network, time-out or CORS)";
  }
  emscripten_fetch_close(fetch);
  std::unique_ptr<FetchTransfer> owned(t);
  --*owned->pending;
  if (!*owned->alive) return;
  if (owned->post) {
    auto callback = std::move(owned->callback);
    owned->post([callback = std::move(callback), r = std::move(r)] { callback(r); });
  } else {
    owned->callback(r);
  }
}

void OnSuccess(emscripten_fetch_t* fetch) { Finish(fetch, true); }
// Also HTTP error statuses: fetch->status then holds the code and the body came with it.
void OnError(emscripten_fetch_t* fetch) { Finish(fetch, fetch->status != 0); }

}  // namespace

CurlWeb::CurlWeb(PostToMainThread post) : _post(std::move(post)) {}

CurlWeb::~CurlWeb() {
  // Transfers in flight hold `alive`; they find it false and drop their answers.
  // _multi holds the shared flag here: there is no curl handle in the browser.
  std::lock_guard lock(_mutex);
  _stop = true;
  if (auto* alive = static_cast<std::shared_ptr<bool>*>(_multi)) {
    **alive = false;
    delete alive;
  }
}

void CurlWeb::Send(WebRequest request, WebCallback callback) {
  if (!callback) callback = [](const WebResponse&) {};
  if (!IsHttpUrl(request.url)) {
    WebResponse r;
    r.error = "not an http(s) address: " + request.url;
    if (_post)
      _post([callback, r] { callback(r); });
    else
      callback(r);
    return;
  }
  if (!_multi) _multi = new std::shared_ptr<bool>(std::make_shared<bool>(true));
  auto t = std::make_unique<FetchTransfer>();
  t->callback = std::move(callback);
  t->post = _post;
  t->pending = _pending;
  t->alive = *static_cast<std::shared_ptr<bool>*>(_multi);
  t->maxBodyBytes = request.maxBodyBytes;
  t->body = std::move(request.body);
  for (const auto& [k, v] : request.headers) {
    t->headerText.push_back(k);
    t->headerText.push_back(v);
  }
  for (const auto& s : t->headerText) t->headers.push_back(s.c_str());
  t->headers.push_back(nullptr);

  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, request.method == WebMethod::Post ? "POST" : "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.onsuccess = OnSuccess;
  attr.onerror = OnError;
  attr.timeoutMSecs = request.timeoutSeconds > 0 ? static_cast<unsigned>(request.timeoutSeconds * 1000) : 0;
  attr.requestHeaders = t->headers.data();
  if (request.method == WebMethod::Post) {
    attr.requestData = t->body.data();
    attr.requestDataSize = t->body.size();
  }
  attr.userData = t.get();
  ++*_pending;
  FetchTransfer* raw = t.release();
  if (!emscripten_fetch(&attr, request.url.c_str())) {
    std::unique_ptr<FetchTransfer> back(raw);
    --*_pending;
    base::Log::Warning("[Web] Can not start a request to {0}", request.url);
    WebResponse r;
    r.error = "the browser refused the request";
    if (_post)
      _post([cb = std::move(back->callback), r] { cb(r); });
    else
      back->callback(r);
  }
}

std::size_t CurlWeb::Pending() const { return _pending->load(); }

}  // namespace platform

#endif  // __EMSCRIPTEN__
