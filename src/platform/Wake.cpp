#include <SDL.h>

#include "platform/Window.h"

namespace platform {

void WakeEventLoop() {
  // SDL's queue is thread-safe; an empty user event only ends the wait (and is ignored by PollEvents).
  // One queued is enough, and a loop that never reads the queue (headless) holds just that one.
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0 || SDL_HasEvent(SDL_USEREVENT)) return;
  SDL_Event e{};
  e.type = SDL_USEREVENT;
  SDL_PushEvent(&e);
}

}  // namespace platform
