/*
 * Covers and uncovers the screen by tweening the alpha of one black image. Both fades start in
 * Begin, which stops the running tween before it resets the image, so two fades never compete for
 * its colour. If the image is gone, the completion callback runs at once, so a caller waiting on
 * the fade still moves on.
 */
#include "popups/FadeScreen.h"

#include "base/Log.h"
#include "engine/Canvas.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace game {

FadeScreen* FadeScreen::Create(int sortingOrder) {
  auto* root = engine::Node::Create("FadeScreen");
  engine::SceneManager::DontDestroyOnLoad(root);
  root->AddComponent<engine::Canvas>()->sortingOrder = sortingOrder;
  auto* image = engine::Node::Create("img_fade", root);
  image->Rect().Stretch();
  auto* img = image->AddComponent<engine::Image>();
  img->color = engine::Color{0, 0, 0, 0};
  // Stays disabled until the first fade; after FadeIn it remains enabled and opaque until FadeOut
  // hides it.
  img->SetEnabled(false);
  return root->AddComponent<FadeScreen>(img);
}

void FadeScreen::Stop() {
  if (_tween.IsActive()) _tween.Kill();
  _tween = {};
}

engine::Image* FadeScreen::Begin(float alpha) {
  Stop();
  engine::Image* img = _img.Get();
  if (!img) return nullptr;
  img->SetEnabled(true);
  img->color = engine::Color{0, 0, 0, alpha};
  return img;
}

void FadeScreen::FadeIn(std::function<void()> onComplete, float seconds) {
  engine::Image* img = Begin(0);
  if (!img) {
    if (onComplete) onComplete();
    return;
  }
  _tween = engine::Tweens::Fade(img, 1, seconds).OnComplete([done = std::move(onComplete)] {
    if (done) done();
  });
}

void FadeScreen::FadeOut(std::function<void()> onComplete, float seconds) {
  engine::Image* img = Begin(1);
  if (!img) {
    if (onComplete) onComplete();
    return;
  }
  // The tween may outlast the image, so its callback checks a Ref instead of keeping the raw
  // pointer.
  engine::Ref<engine::Image> ref(img);
  _tween = engine::Tweens::Fade(img, 0, seconds).OnComplete([ref, done = std::move(onComplete)] {
    if (ref) ref->SetEnabled(false);
    if (done) done();
  });
}

}  // namespace game
