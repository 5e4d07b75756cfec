#include "engine/ui/Event.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "base/Log.h"

namespace engine::ui {
namespace {

TEST(EventTest, ListenersChangedDuringInvokeTakeEffectWithoutSkippingOrRepeats) {
  Event<int> event;
  std::string log;
  Event<int>::ListenerId second = 0, added = 0, self = 0;
  event.AddListener([&](int v) {
    log += "a" + std::to_string(v);
    event.RemoveListener(second);  // a later one: not called this time
    if (!added) added = event.AddListener([&](int w) { log += "n" + std::to_string(w); });
  });
  second = event.AddListener([&](int) { log += "b"; });
  self = event.AddListener([&](int) {
    log += "c";
    event.RemoveListener(self);  // its own closure must survive the rest of the call
    log += "!";
  });
  event.Invoke(1);
  EXPECT_EQ(log, "a1c!");  // the listener added meanwhile waits for the next call
  log.clear();
  event.Invoke(2);
  EXPECT_EQ(log, "a2n2");
  EXPECT_EQ(event.ListenerCount(), 2u);
}

TEST(EventTest, AThrowingListenerIsLoggedAndACopyKeepsOnlyLiveListeners) {
  base::LogCapture capture;
  Event<> event;
  int calls = 0;
  event.AddListener([] { throw std::runtime_error("boom"); });
  const auto removed = event.AddListener([&] { calls += 100; });
  event.AddListener([&] { ++calls; });
  event.RemoveListener(removed);
  EXPECT_FALSE(event.RemoveListener(removed));
  EXPECT_FALSE(event.RemoveListener(0));

  Event<> copy;
  event.AddListener([&] {
    copy = event;  // copied mid-call: the copy is a plain list, not one being walked
  });
  event.Invoke();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(capture.Count("[UI] event listener failed: boom", base::LogLevel::Exception), 1);
  EXPECT_EQ(copy.ListenerCount(), 3u);
  copy.RemoveAllListeners();
  EXPECT_EQ(copy.ListenerCount(), 0u);
  event.Invoke();
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace engine::ui
