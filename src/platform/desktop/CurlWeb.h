#pragma once
// Web requests over libcurl: one worker thread drives every transfer at once (a slow upload never holds
// up a download), and each answer is handed to the poster given at construction.
//
//   platform::CurlWeb web([](std::function<void()> f) { core::Runner::CallOnMainThread(base::Action(std::move(f))); });
//
// Without a poster the callback runs on the worker thread. Destroying the service stops the worker
// and drops the transfers still running without calling their callbacks (answers already handed to
// the poster still arrive).
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Web.h"

namespace platform {

class CurlWeb final : public IWeb {
 public:
  explicit CurlWeb(PostToMainThread post = {});
  ~CurlWeb() override;
  CurlWeb(const CurlWeb&) = delete;
  CurlWeb& operator=(const CurlWeb&) = delete;

  void Send(WebRequest request, WebCallback callback) override;

  // Requests sent whose answer has not been handed over yet.
  std::size_t Pending() const;

 private:
  struct Transfer;
  void Run();
  void Deliver(std::unique_ptr<Transfer> transfer, WebResponse response);

  PostToMainThread _post;
  mutable std::mutex _mutex;
  std::vector<std::unique_ptr<Transfer>> _incoming;
  // Shared with answers still queued for the main thread, which may outlive the service.
  std::shared_ptr<std::atomic<std::size_t>> _pending = std::make_shared<std::atomic<std::size_t>>(0);
  bool _stop = false;
  void* _multi = nullptr;  // CURLM*, kept out of this header
  std::thread _worker;
};

}  // namespace platform
