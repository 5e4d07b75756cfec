#pragma once
// A widget's event: listeners added and removed by id, invoked in the order added. A listener that
// throws is logged and the others still run; listeners may add or remove listeners while invoked
// (the ones added wait for the next call).
#include "engine/Listeners.h"

namespace engine::ui {

template <class... Args>
class Event : public ListenerList<Args...> {
 public:
  Event() : ListenerList<Args...>("[UI] event listener failed") {}
};

}  // namespace engine::ui
