#pragma once
// Modal popups above the current screen. Callers ask for a popup by class:
//
//   auto& setting = base::Locator<game::PopupSystem>::Instance()->Show<game::ConfirmPopup>();
//   setting.data = game::ConfirmPopup::Data{.message = "Clear all progress?"};
//
// Show() only records the request; the popup is stacked in the next late-update phase. Every push and
// pop animation runs in turn on one job worker, so requests in quick succession never overlap on
// screen. Instances come from a pool by class and are reused. A popup closes itself with Hide(), which
// closes it and every popup above it.
#include <deque>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "core/ListStack.h"
#include "core/ObjectPool.h"
#include "core/WorkerJobs.h"
#include "engine/Component.h"
#include "engine/Routine.h"
#include "popups/Popup.h"
#include "popups/PopupFader.h"
#include "popups/PopupTransition.h"

namespace game {

class PopupSystem : public engine::Component {
 public:
  PopupSystem(engine::Ref<PopupFader> fader, std::shared_ptr<PopupTransition> transition)
      : _fader(fader), _defaultTransition(std::move(transition)) {}
  PopupSystem(const PopupSystem&) = delete;
  ~PopupSystem() override;

  // Registers a popup template under its class; a missing template is ignored. The template node
  // is kept inactive; shown popups are copies of it.
  void Register(Popup* popupTemplate);
  template <class T>
  void Deregister() {
    Deregister(std::type_index(typeid(T)));
  }
  void Deregister(std::type_index type);

  // Requests a showing; the returned setting may be changed until the next late-update phase.
  template <class T>
  PopupSetting& Show() {
    return Show(std::type_index(typeid(T)));
  }
  PopupSetting& Show(std::type_index type);

  void Pop() { PopTo(static_cast<int>(_stack.size()) - 1); }
  // Closes the popups at stack position index and above (0 closes all); other indices do nothing.
  void PopTo(int index);
  void PopTo(Popup* popup);

  // Shown popups, bottom first.
  const core::ListStack<engine::Ref<Popup>>& Stack() const { return _stack; }
  std::size_t StackCount() const { return _stack.size(); }
  Popup* Top() const { return _stack.empty() ? nullptr : _stack.back().Get(); }
  std::size_t QueuedCount() const { return _queueing.size(); }
  // True while a push or pop animation is waiting or running.
  bool IsAnimating() const;
  PopupFader* Fader() const { return _fader.Get(); }

  // Lays out the texts of one more template, so their glyphs are in the atlas (and uploaded) before
  // a copy first shows: for idle time, where a popup's first frame would otherwise rasterise them.
  // True while templates are left.
  bool WarmTexts();
  bool TextsWarm() const;
  const PopupTransition& Transition() const { return *_defaultTransition; }

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void Push(const std::shared_ptr<PopupSetting>& setting);
  engine::Routine PushRoutine(engine::Ref<PopupSystem> self, engine::Ref<Popup> popup);
  engine::Routine ShowRoutine(engine::Ref<Popup> popup);
  engine::Routine PopRoutine(engine::Ref<PopupSystem> self, std::vector<engine::Ref<Popup>> closed,
                             engine::Ref<Popup> newTop);
  engine::Routine CloseRoutine(engine::Ref<PopupSystem> self, engine::Ref<Popup> popup);
  engine::Routine HideRoutine(engine::Ref<Popup> popup);
  void PlaceFaderBelow(engine::Node* popupNode);

  engine::Ref<PopupFader> _fader;
  std::shared_ptr<PopupTransition> _defaultTransition;
  core::ListStack<engine::Ref<Popup>> _stack;
  std::vector<std::shared_ptr<PopupSetting>> _waiting;
  std::deque<std::shared_ptr<PopupSetting>> _queueing;
  core::ObjectPoolByType _pool;
  std::unique_ptr<core::WorkerJobs> _uiWorker;
  engine::NodeHandle _templates;
  std::size_t _warmedTemplates = 0;
};

}  // namespace game
