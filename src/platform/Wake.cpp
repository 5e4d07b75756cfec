#include <SDL.h>

#include "platform/Window.h"

namespace platform {

void WakeEventLoop() {
  // SDL's queue is thread-safe; an empty user event only ends the wait (and is ignored by PollEvents).
  SDL_Event e{};
  e.type = SDL_USEREVENT;
  SDL_PushEvent(&e);
}

}  // namespace platform
