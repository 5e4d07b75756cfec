#pragma once
// How popups enter and leave the screen.
#include "engine/Ease.h"
#include "engine/Routine.h"

namespace game {

class Popup;

class PopupTransition {
 public:
  virtual ~PopupTransition() = default;
  virtual float DurationIn() const = 0;
  virtual float DurationOut() const = 0;
  // Both activate/deactivate the popup's node; the popup must outlive neither the routine's awaits
  // (the routines check it after every wait).
  virtual engine::Routine TransitionIn(Popup* popup) = 0;
  virtual engine::Routine TransitionOut(Popup* popup) = 0;
};

// Scale from _scaleFrom with a fade: out-back in, out-sine out by default.
class SimplePopupTransition : public PopupTransition {
 public:
  SimplePopupTransition(float durationIn, float durationOut, float scaleFrom,
                        engine::Ease easeIn = engine::Ease::OutBack, engine::Ease easeOut = engine::Ease::OutSine)
      : _durationIn(durationIn), _durationOut(durationOut), _scaleFrom(scaleFrom), _easeIn(easeIn), _easeOut(easeOut) {}

  float DurationIn() const override { return _durationIn; }
  float DurationOut() const override { return _durationOut; }
  float ScaleFrom() const { return _scaleFrom; }
  engine::Routine TransitionIn(Popup* popup) override;
  engine::Routine TransitionOut(Popup* popup) override;

 private:
  float _durationIn;
  float _durationOut;
  float _scaleFrom;
  engine::Ease _easeIn;
  engine::Ease _easeOut;
};

}  // namespace game
