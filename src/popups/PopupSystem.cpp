/*
 * Shows and closes popups in two steps: the bookkeeping changes at once, the animations follow one
 * job at a time. Show puts a setting in _waiting, LateUpdate moves it to the stack or the queue,
 * and Push takes a copy from the pool, stacks it and enqueues its show animation. PopTo cuts the
 * stack and enqueues the close, after which the copies return to the pool. So _stack can be ahead
 * of what is on screen. Awake creates the worker and the template holder that the rest relies on.
 */
#include "popups/PopupSystem.h"

#include "base/Failure.h"
#include "base/Log.h"
#include "base/TypeName.h"
#include "engine/CanvasGroup.h"
#include "engine/Node.h"
#include "engine/Texture.h"
#include "engine/text/Font.h"
#include "engine/ui/Text.h"
#include "popups/PopupParts.h"

namespace game {
namespace {
constexpr const char* kPopupNotFound = "Can not found popup of type: ";
}

PopupSystem::~PopupSystem() = default;

void PopupSystem::Awake() {
  _pool.settings.parentTransform = Node()->Handle();
  _pool.settings.getEnabling = false;
  _pool.settings.returnEnabling = false;
  auto* holder = engine::Node::Create("_Templates", Node());
  holder->SetActive(false);
  _templates = holder->Handle();
  _uiWorker = std::make_unique<core::WorkerJobs>();
  _uiWorker->SetCustomName("PopupWorker");
  _uiWorker->Start();
}

void PopupSystem::OnDestroy() {
  if (_uiWorker) _uiWorker->Stop();
}

bool PopupSystem::IsAnimating() const {
  // Counts queued jobs as well as the running one, so it is already true between a push and the
  // start of its animation.
  return _uiWorker && (_uiWorker->Current() != nullptr || _uiWorker->QueuedCount() > 0);
}

void PopupSystem::Register(Popup* popupTemplate) {
  if (!popupTemplate) return;
  engine::Node* node = popupTemplate->Node();
  // Templates stay out of sight; the pool copies them.
  if (engine::Node* holder = _templates.Get(); holder && node->Parent() != holder) node->SetParent(holder);
  node->SetActive(false);
  _pool.Register(popupTemplate);
}

void PopupSystem::Deregister(std::type_index type) { _pool.Clear(type); }

bool PopupSystem::TextsWarm() const {
  const engine::Node* holder = _templates.Get();
  // _warmedTemplates is the index of the next child to warm: with 3 templates and a value of 2,
  // one more call is needed. Without a holder there is nothing to warm.
  return !holder || _warmedTemplates >= holder->ChildCount();
}

bool PopupSystem::WarmTexts() {
  engine::Node* holder = _templates.Get();
  if (!holder || _warmedTemplates >= holder->ChildCount()) return false;
  engine::Node* tmpl = holder->Child(_warmedTemplates++);
  // Runs before the general pass, which lays out the texts the template itself carries.
  if (auto* popup = tmpl->GetComponent<Popup>()) popup->WarmShowTexts();
  popup_parts::WarmForFirstFrame(*tmpl);
  // New glyphs go to the renderer now rather than with the next frame's draw.
  auto& fonts = engine::text::FontLibrary::Default();
  for (int i = 0; i < fonts.PageCount(); ++i)
    if (engine::Texture* page = fonts.Page(i)) page->BackendId();
  return !TextsWarm();
}

PopupSetting& PopupSystem::Show(std::type_index type) {
  const core::PoolTemplate& tmpl = _pool.GetTemplate(type);  // unknown class: the pool's failure
  const engine::Node* source = tmpl.Source();
  const Popup* popup = nullptr;
  if (source) {
    for (const auto& c : source->Components()) {
      // Compares the exact class, so a popup derived from the requested type does not count as a
      // match.
      if (std::type_index(typeid(*c)) == type) popup = dynamic_cast<const Popup*>(c.get());
    }
  }
  if (!popup) throw base::Failure(kPopupNotFound + base::SimpleTypeName(type));
  _waiting.push_back(popup->CloneSetting());
  // The setting lives on the heap, so this reference survives further Show calls that make the
  // vector grow.
  return *_waiting.back();
}

void PopupSystem::LateUpdate() {
  if (!_waiting.empty()) {
    // Pushing can run callbacks that request more popups; those wait for the next frame.
    std::vector<std::shared_ptr<PopupSetting>> waiting;
    // Swapped out because a push_back from a nested Show would invalidate the loop's iterators.
    waiting.swap(_waiting);
    for (auto& setting : waiting) {
      if (setting->showType == PopupShowType::Queue) {
        _queueing.push_back(setting);
      } else {
        Push(setting);
      }
    }
  }
  // Takes one queued popup, and only onto an empty stack. If A is stacked and B queued in the same
  // frame, A shows first and B waits here until A has been popped.
  if (_stack.empty() && !_queueing.empty()) {
    auto setting = _queueing.front();
    _queueing.pop_front();
    Push(setting);
  }
}

void PopupSystem::Push(const std::shared_ptr<PopupSetting>& setting) {
  engine::Node* node = nullptr;
  try {
    node = _pool.Get(setting->popupType);
  } catch (const std::exception& e) {
    // Deregistered between Show and now.
    base::Log::Exception(e, "[Popup] cannot show popup");
    return;
  }
  Popup* popup = nullptr;
  for (const auto& c : node->Components()) {
    if (std::type_index(typeid(*c)) == setting->popupType) popup = dynamic_cast<Popup*>(c.get());
  }
  if (!popup) {
    base::Log::Error("[Popup] {0}{1}", kPopupNotFound, base::SimpleTypeName(setting->popupType));
    return;
  }
  popup->SetSetting(setting);
  node->SetName(base::FormatPositional("{0} #{1}",
                                       {base::SimpleTypeName(setting->popupType), std::to_string(_stack.size() + 1)}));
  // Stacked before the animation runs, so StackCount() and Top() include the popup at once.
  _stack.Push(engine::Ref<Popup>(popup));
  engine::Ref<PopupSystem> self(this);
  engine::Ref<Popup> ref(popup);
  // The job may start much later, so it carries Refs, which the routine tests before it goes on.
  _uiWorker->Enqueue([this, self, ref]() { return PushRoutine(self, ref); });
}

engine::Routine PopupSystem::PushRoutine(engine::Ref<PopupSystem> self, engine::Ref<Popup> popup) {
  if (!self || !popup) co_return;
  // The fader goes last and then the popup after it, which leaves the fader directly beneath the
  // popup and above everything older.
  if (auto* fader = _fader.Get()) fader->Node()->SetAsLastSibling();
  popup->HideRequest = [this, self](Popup* p) {
    if (self) PopTo(p);
  };
  popup->Node()->SetAsLastSibling();
  engine::RoutineHandle fade;
  if (auto* fader = _fader.Get()) fade = StartRoutine(fader->FadeIn());
  engine::RoutineHandle show = StartRoutine(ShowRoutine(popup));
  // Both were started before the first wait, so they run side by side and the job lasts as long as
  // the slower one.
  if (fade) co_await fade;
  if (show) co_await show;
}

engine::Routine PopupSystem::ShowRoutine(engine::Ref<Popup> popup) {
  if (!popup) co_return;
  popup->Node()->SetAsLastSibling();
  popup->BeforeShow();
  // Tested again after each step that runs other code or waits, since the popup may have been
  // destroyed meanwhile.
  if (!popup) co_return;
  co_await _defaultTransition->TransitionIn(popup.Get());
  if (popup) popup->AfterShow();
}

void PopupSystem::PopTo(int index) {
  // Also covers Pop() on an empty stack, which passes -1.
  if (index < 0 || index >= static_cast<int>(_stack.size())) return;
  std::vector<engine::Ref<Popup>> closed = _stack.PopTo(index);
  // A closing popup stays on screen for its close animation; its buttons must not answer again
  // (a second tap on "Yes" would run the confirm callback twice). TransitionIn makes it live again.
  for (auto& popup : closed) {
    if (!popup) continue;
    if (auto* group = popup->Node()->GetComponent<engine::CanvasGroup>()) group->interactable = false;
  }
  // With A, B and C stacked, PopTo(1) closes B and C and leaves A as the new top.
  engine::Ref<Popup> newTop = _stack.empty() ? engine::Ref<Popup>() : _stack.back();
  engine::Ref<PopupSystem> self(this);
  _uiWorker->Enqueue([this, self, closed = std::move(closed), newTop]() { return PopRoutine(self, closed, newTop); });
}

void PopupSystem::PopTo(Popup* popup) {
  if (!popup) return;
  // A popup that is already closing has left the stack, so a second request from it finds nothing.
  for (std::size_t i = 0; i < _stack.size(); ++i) {
    if (_stack[i].Get() == popup) {
      PopTo(static_cast<int>(i));
      return;
    }
  }
}

void PopupSystem::PlaceFaderBelow(engine::Node* popupNode) {
  engine::Node* faderNode = _fader ? _fader->Node() : nullptr;
  // Sibling indices can only be compared under the same parent. With the fader at 0 and the popup
  // at 2, the fader goes to 1 and the popup stays at 2; with the popup at 1 and the fader at 2,
  // the fader takes 1 and pushes the popup to 2.
  if (!faderNode || faderNode->Parent() != popupNode->Parent()) return;
  const int popupIndex = popupNode->GetSiblingIndex();
  const int faderIndex = faderNode->GetSiblingIndex();
  // Moving the fader out from below the popup shifts the popup down by one.
  faderNode->SetSiblingIndex(faderIndex < popupIndex ? popupIndex - 1 : popupIndex);
}

engine::Routine PopupSystem::PopRoutine(engine::Ref<PopupSystem> self, std::vector<engine::Ref<Popup>> closed,
                                        engine::Ref<Popup> newTop) {
  if (!self) co_return;
  std::vector<engine::RoutineHandle> running;
  // With no popup left the fader drops behind its siblings and fades out; otherwise it stays
  // visible and moves under the new top.
  if (!newTop) {
    if (auto* fader = _fader.Get()) {
      fader->Node()->SetAsFirstSibling();
      running.push_back(StartRoutine(fader->FadeOut()));
    }
  } else {
    base::Log::Info("_Pop: show popup: {0}", newTop->Node()->Name());
    PlaceFaderBelow(newTop->Node());
  }
  for (auto& popup : closed) running.push_back(StartRoutine(CloseRoutine(self, popup)));
  // All closings are already running; waiting for each keeps the next job from starting before the
  // slowest has finished.
  for (auto& handle : running) {
    if (handle) co_await handle;
  }
}

engine::Routine PopupSystem::CloseRoutine(engine::Ref<PopupSystem> self, engine::Ref<Popup> popup) {
  if (!popup) co_return;
  co_await HideRoutine(popup);
  if (!popup || !self) co_return;
  // Cleared before the return, so a pooled copy holds no link to this system until PushRoutine
  // binds it again.
  popup->HideRequest = nullptr;
  _pool.Return(popup.Get());
}

engine::Routine PopupSystem::HideRoutine(engine::Ref<Popup> popup) {
  if (!popup) co_return;
  // Held here so that the did-hide callback can still be reached if the popup disappears during
  // the animation.
  std::shared_ptr<PopupSetting> setting = popup->Setting();
  popup->BeforeHide();
  // A popup destroyed before its close animation skips the animation; did-hide still runs.
  if (popup && !popup->Node()->IsDestroyPending()) co_await _defaultTransition->TransitionOut(popup.Get());
  if (popup) {
    popup->AfterHide();
  } else if (setting && setting->evt && setting->evt->onDidHide) {
    setting->evt->onDidHide();
  }
}

}  // namespace game
