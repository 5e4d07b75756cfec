/*
 * Connects button events to forwarded delegates, a scale animation and a global signal, one
 * component for each. All three find the Button on their own node in Awake, keep the listener ids
 * they get back and remove those listeners in OnDestroy. The Button must therefore be on the node
 * before Awake runs; without it the component logs a warning and stays idle.
 */
#include "style/ButtonPressed.h"

#include "base/Log.h"
#include "game/Signals.h"
#include "engine/Node.h"
#include "engine/ui/Button.h"

namespace game {
namespace {

engine::ui::Button* ButtonOf(engine::Component& c, const char* what) {
  auto* button = c.Node()->GetComponent<engine::ui::Button>();
  if (!button) base::Log::Warning("[UI] {0} on {1} has no button to follow", what, c.Node()->Name());
  return button;
}

}  // namespace

void ButtonPressed::Awake() {
  _button = ButtonOf(*this, "ButtonPressed");
  if (!_button) return;
  // The listeners capture this, so they must be removed before the component dies; OnDestroy does
  // that with the stored ids.
  _pressId = _button->onPress.AddListener([this] { OnPressed.InvokeForward("[UI] OnPressed"); });
  _releaseId = _button->onRelease.AddListener([this] { OnReleased.InvokeForward("[UI] OnReleased"); });
}

void ButtonPressed::OnDestroy() {
  if (!_button) return;
  _button->onPress.RemoveListener(_pressId);
  _button->onRelease.RemoveListener(_releaseId);
}

void ButtonBubbleAnimation::Awake() {
  // The resting scale is taken once, from x alone, and stands for the whole scale. At 1.2 with a
  // factor of 0.9 the pressed scale is 1.08. Both are set before the button check, so the getters
  // work without a button.
  _defaultScale = Node()->Rect().localScale.x;
  _pressedScale = _defaultScale * _scaleDownValue;
  _button = ButtonOf(*this, "ButtonBubbleAnimation");
  if (!_button) return;
  _pressId = _button->onPress.AddListener([this] { AnimateTo(_pressedScale); });
  _releaseId = _button->onRelease.AddListener([this] { AnimateTo(_defaultScale); });
}

void ButtonBubbleAnimation::AnimateTo(float scale) {
  // A quick release can come while the shrink is still running; stopping it first keeps two tweens
  // from pulling the scale in different directions.
  engine::Tweens::KillNode(Node());
  engine::Tweens::Scale(Node(), scale, 0.1f);
}

void ButtonBubbleAnimation::OnDestroy() {
  if (!_button) return;
  _button->onPress.RemoveListener(_pressId);
  _button->onRelease.RemoveListener(_releaseId);
}

void ButtonPressedEventEmitter::Awake() {
  _button = ButtonOf(*this, "ButtonPressedEventEmitter");
  if (!_button) return;
  _clickId = _button->onClick.AddListener([this] { core::SignalHub::Emit(ButtonPressedSignal{_buttonName}); });
}

void ButtonPressedEventEmitter::OnDestroy() {
  if (_button) _button->onClick.RemoveListener(_clickId);
}

}  // namespace game
