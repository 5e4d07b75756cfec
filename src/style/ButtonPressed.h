#pragma once
// Three small behaviours of the game's buttons, each added next to an engine Button:
//
//   node->AddComponent<game::ButtonPressed>()->OnPressed.Add(...);        // press / release events
//   node->AddComponent<game::ButtonBubbleAnimation>();                     // shrinks while held
//   node->AddComponent<game::ButtonPressedEventEmitter>("maingame_btn_fill");  // click -> signal
//
// They listen to the Button's own press, release and click, so they work whichever component the
// event system hands the pointer to.
#include <string>

#include "base/DelegateList.h"
#include "engine/Component.h"
#include "engine/Tween.h"

namespace engine::ui {
class Button;
}

namespace game {

class ButtonPressed : public engine::Component {
 public:
  base::DelegateList<void()> OnPressed;
  base::DelegateList<void()> OnReleased;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  engine::ui::Button* _button = nullptr;
  std::uint32_t _pressId = 0, _releaseId = 0;
};

class ButtonBubbleAnimation : public engine::Component {
 public:
  explicit ButtonBubbleAnimation(float scaleDownValue = 0.9f) : _scaleDownValue(scaleDownValue) {}

  float DefaultScale() const { return _defaultScale; }
  float PressedScale() const { return _pressedScale; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void AnimateTo(float scale);

  float _scaleDownValue;
  float _defaultScale = 1;
  float _pressedScale = 0.9f;
  engine::ui::Button* _button = nullptr;
  std::uint32_t _pressId = 0, _releaseId = 0;
};

class ButtonPressedEventEmitter : public engine::Component {
 public:
  explicit ButtonPressedEventEmitter(std::string buttonName) : _buttonName(std::move(buttonName)) {}
  const std::string& ButtonName() const { return _buttonName; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  std::string _buttonName;
  engine::ui::Button* _button = nullptr;
  std::uint32_t _clickId = 0;
};

}  // namespace game
