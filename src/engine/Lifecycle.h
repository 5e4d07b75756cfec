#pragma once
// The per-frame passes over components, driven by the application's frame loop.
#include <cstddef>

namespace engine::detail {

void RunPendingStarts();
void RunUpdates();
void RunLateUpdates();
// Destroys the nodes and components passed to Destroy() since the last flush.
void FlushDestroyed();
std::size_t LiveObjectCount();
// Forgets every list (after all scenes were unloaded).
void ResetLifecycle();

}  // namespace engine::detail
