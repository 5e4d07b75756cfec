#pragma once
// The dimming layer under the top popup: a full-screen image that also catches touches, so nothing
// below a popup can be pressed.
#include <functional>

#include "engine/Component.h"
#include "engine/EventSystem.h"
#include "engine/Image.h"
#include "engine/Routine.h"

namespace game {

class PopupFader : public engine::Component, public engine::IPointerClickHandler {
 public:
  enum class State { Hidden = 0, TransitioningIn = 1, Showing = 2, TransitioningOut = 3 };

  // Raised when the layer is tapped; the game binds nothing.
  std::function<void()> OnClick;

  PopupFader(float durationIn, float durationOut, engine::Color hiddenColor, engine::Color shownColor)
      : _durationIn(durationIn), _durationOut(durationOut), _hiddenColor(hiddenColor), _shownColor(shownColor) {}
  PopupFader(const PopupFader& o) = default;

  State GetState() const { return _state; }
  engine::Image* GetImage() const { return _img.Get(); }
  void BlockRaycast(bool block);

  engine::Routine FadeIn();
  engine::Routine FadeOut();

  void OnClicked();
  void OnPointerClick(engine::PointerEventData&) override { OnClicked(); }

 protected:
  void Awake() override;

 private:
  engine::Image* EnsureImage();

  engine::Ref<engine::Image> _img;
  float _durationIn;
  float _durationOut;
  engine::Color _hiddenColor;
  engine::Color _shownColor;
  State _state = State::Hidden;
};

}  // namespace game
