/*
 * Animates a popup's opacity and scale together, in and out. The tweens start before the first
 * wait and share one duration, so the second wait adds little or nothing. TransitionIn also undoes
 * what closing left behind on a reused popup.
 */
#include "popups/PopupTransition.h"

#include "engine/CanvasGroup.h"
#include "engine/Node.h"
#include "engine/Tween.h"
#include "popups/Popup.h"

namespace game {
namespace {

engine::CanvasGroup* OpacityGroup(engine::Node* node) {
  auto* group = node->GetComponent<engine::CanvasGroup>();
  return group ? group : node->AddComponent<engine::CanvasGroup>();
}

}  // namespace

engine::Routine SimplePopupTransition::TransitionIn(Popup* popup) {
  engine::Ref<Popup> ref(popup);
  if (!ref) co_return;
  engine::Node* node = popup->Node();
  auto* group = OpacityGroup(node);
  // The start values are set before SetActive, so the popup does not flash at full size and
  // opacity.
  group->alpha = 0;
  group->interactable = true;
  node->Rect().localScale = {_scaleFrom, _scaleFrom};
  node->SetActive(true);
  auto fade = engine::Tweens::Fade(group, 1, _durationIn);
  auto scale = engine::Tweens::Scale(node, 1.0f, _durationIn).SetEase(_easeIn);
  co_await fade.WaitForCompletion();
  co_await scale.WaitForCompletion();
}

engine::Routine SimplePopupTransition::TransitionOut(Popup* popup) {
  engine::Ref<Popup> ref(popup);
  if (!ref) co_return;
  engine::Node* node = popup->Node();
  auto* group = OpacityGroup(node);
  auto fade = engine::Tweens::Fade(group, 0, _durationOut);
  auto scale = engine::Tweens::Scale(node, _scaleFrom, _durationOut).SetEase(_easeOut);
  co_await fade.WaitForCompletion();
  co_await scale.WaitForCompletion();
  // A popup destroyed during the waits must not be touched.
  if (ref) popup->Node()->SetActive(false);
}

}  // namespace game
