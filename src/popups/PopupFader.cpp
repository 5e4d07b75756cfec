/*
 * Fades a full-screen image in and out as two routines that share one state. A call that finds its
 * goal reached or under way ends at once, while an opposite call kills the running tween and takes
 * the state over, so the overtaken routine must leave it alone when it wakes.
 */
#include "popups/PopupFader.h"

#include "engine/Node.h"
#include "engine/Tween.h"

namespace game {

engine::Image* PopupFader::EnsureImage() {
  if (!_img) {
    auto* img = Node()->GetComponent<engine::Image>();
    _img = img ? img : Node()->AddComponent<engine::Image>();
  }
  return _img.Get();
}

void PopupFader::Awake() {
  auto* img = EnsureImage();
  img->color = _hiddenColor;
  img->SetEnabled(false);
}

void PopupFader::BlockRaycast(bool block) { EnsureImage()->raycastTarget = block; }

void PopupFader::OnClicked() {
  if (OnClick) OnClick();
}

engine::Routine PopupFader::FadeIn() {
  if (_state == State::TransitioningIn || _state == State::Showing) co_return;
  engine::Ref<PopupFader> self(this);
  auto* img = EnsureImage();
  img->SetEnabled(true);
  engine::Tweens::Kill(img);
  _state = State::TransitioningIn;
  auto tween = engine::Tweens::ColorTo(img, _shownColor, _durationIn);
  co_await tween.WaitForCompletion();
  // A fade-out started meanwhile owns the state now.
  if (self && _state == State::TransitioningIn) _state = State::Showing;
}

engine::Routine PopupFader::FadeOut() {
  if (_state == State::Hidden || _state == State::TransitioningOut) co_return;
  engine::Ref<PopupFader> self(this);
  auto* img = EnsureImage();
  engine::Tweens::Kill(img);
  _state = State::TransitioningOut;
  auto tween = engine::Tweens::ColorTo(img, _hiddenColor, _durationOut);
  co_await tween.WaitForCompletion();
  // The component may be gone after the wait, so self is tested before _state; a fade-in begun
  // meanwhile needs the image kept enabled.
  if (!self || _state != State::TransitioningOut) co_return;
  _state = State::Hidden;
  if (_img) _img->SetEnabled(false);
}

}  // namespace game
