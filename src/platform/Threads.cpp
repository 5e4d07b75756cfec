/*
 * A preprocessor check fixes the answer when the program is compiled.
 */
#include "platform/Threads.h"

namespace platform {

bool HasThreads() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  return false;
#else
  return true;
#endif
}

}  // namespace platform
