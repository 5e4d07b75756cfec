#pragma once
// The full-screen black fade around scene changes: FadeIn covers the screen, the new screen calls
// FadeOut once it is set up. Lives on its own canvas above everything and survives scene loads.
#include <functional>

#include "engine/Component.h"
#include "engine/Image.h"
#include "engine/Tween.h"

namespace engine {
class Node;
}

namespace game {

class FadeScreen : public engine::Component {
 public:
  static constexpr float kDefaultSeconds = 0.25f;

  // The black image the fade tints.
  explicit FadeScreen(engine::Image* image) : _img(image) {}
  FadeScreen(const FadeScreen&) = delete;

  // Makes the fade's own canvas and registers nothing; the boot sequence registers the locator.
  static FadeScreen* Create(int sortingOrder = 1000);

  // Stops any running fade, shows the image transparent black and fades it to opaque.
  void FadeIn(std::function<void()> onComplete, float seconds = kDefaultSeconds);
  // Stops any running fade, shows the image opaque black, fades it out, then hides it.
  void FadeOut(std::function<void()> onComplete, float seconds = kDefaultSeconds);

  bool IsFading() const { return _tween.IsActive(); }
  engine::Image* GetImage() const { return _img.Get(); }

 private:
  void Stop();
  // Stops any fade and shows the black image at this opacity; null when the image is gone.
  engine::Image* Begin(float alpha);
  engine::Ref<engine::Image> _img;
  engine::Tween _tween;
};

}  // namespace game
