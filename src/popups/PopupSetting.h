#pragma once
// How one showing of a popup behaves: which class, stack or queue, the caller's data and the extra
// callbacks of this showing.
#include <any>
#include <functional>
#include <memory>
#include <typeindex>

namespace game {

class PopupTransition;

enum class PopupShowType { Stack = 0, Queue = 1 };

struct PopupEvent {
  std::function<void()> onWillShow;
  std::function<void()> onDidShow;
  std::function<void()> onWillHide;
  std::function<void()> onDidHide;
};

struct PopupSetting {
  std::type_index popupType = typeid(void);
  PopupShowType showType = PopupShowType::Stack;
  bool cache = true;  // carried; every popup goes back to the pool
  std::any data;
  std::shared_ptr<PopupTransition> transition;  // carried; the system's transition is used
  // Shared between the template's setting and its clones, so callbacks bound here stay bound.
  std::shared_ptr<PopupEvent> evt = std::make_shared<PopupEvent>();

  // Member-by-member copy; the event object is shared, not copied.
  std::shared_ptr<PopupSetting> Clone() const { return std::make_shared<PopupSetting>(*this); }

  template <class T>
  const T* DataAs() const {
    return std::any_cast<T>(&data);
  }
};

}  // namespace game
