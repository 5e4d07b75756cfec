#pragma once
// Whether this build can start threads. Native builds always can; a browser build only when compiled
// with emscripten's pthreads. Without them, work meant for a worker runs on the main thread instead.
namespace platform {

bool HasThreads();

}  // namespace platform
