// An idle window sleeps in SDL's event wait; work queued from another thread must end that sleep.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <thread>

#include "platform/Window.h"

namespace {

TEST(WakeEventLoop, EndsAWaitFromAnotherThreadAndQueuesOneEventAtMost) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);

  const auto start = std::chrono::steady_clock::now();
  std::thread waker([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    platform::WakeEventLoop();
  });
  EXPECT_EQ(SDL_WaitEventTimeout(nullptr, 10000), 1);
  waker.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "woken, not timed out";

  // Many wakes before anyone reads the queue leave one event (headless never reads it).
  for (int i = 0; i < 100; ++i) platform::WakeEventLoop();
  SDL_PumpEvents();
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_USEREVENT), 1);
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);

  platform::WakeEventLoop();  // without SDL's events: nothing happens, nothing fails
}

}  // namespace
