#pragma once
// A one-line text field: a tap focuses it (and brings up the on-screen keyboard), typed characters come
// from the platform's text input (so shift, layouts and touch keyboards work as the player expects),
// Backspace removes the last character, Return submits, Escape leaves it (so does hiding it). One field
// has the focus at a time. It shows its value through a label of its own, with a caret while focused
// and a placeholder while empty; the label is written only when what it shows changed.
//
//   auto* field = node->AddComponent<engine::ui::TextField>(label);
//   field->maxLength = 9;
//   field->accept = [](char32_t c) { return c < 128 && std::isalnum(int(c)); };
//   field->onSubmit.AddListener([](const std::string& text) { ... });
#include <functional>
#include <string>

#include "engine/EventSystem.h"
#include "engine/ui/Event.h"
#include "engine/ui/Text.h"

namespace engine::ui {

class TextField : public Component, public IPointerClickHandler {
 public:
  // Return was pressed while focused (the value stays).
  Event<const std::string&> onSubmit;
  // The value changed by typing.
  Event<const std::string&> onValueChanged;
  std::string placeholder;
  // Characters at most (code points), 0: no limit beyond kMaxLength.
  std::size_t maxLength = 0;
  // Which typed characters are kept; all printable ones when empty.
  std::function<bool(char32_t)> accept;
  // Applied to each kept character (upper-casing a code), none when empty.
  std::function<char32_t(char32_t)> transform;

  static constexpr std::size_t kMaxLength = 256;

  TextField() = default;
  explicit TextField(Text* label) : _label(label) {}
  TextField(const TextField& o);

  const std::string& Value() const { return _value; }
  // Sets the value as is (not filtered); listeners are not told.
  void SetValue(std::string value);
  bool IsFocused() const { return Focused() == this; }
  void Focus();
  void Blur();
  Text* Label() const { return _label.Get(); }
  // The field that has the focus, or null.
  static TextField* Focused();

  void OnPointerClick(PointerEventData& e) override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  void OnCloned(const CloneMap& map) override;

 private:
  // Adds the typed text that passes the filter; true when the value changed.
  bool Type(std::string_view utf8);
  bool Erase();
  void Show();

  Ref<Text> _label;
  std::string _value;
  std::string _shown;  // what the label was last given
  bool _shownFocus = false;
  bool _shownOnce = false;
  std::size_t _length = 0;  // code points in _value
};

}  // namespace engine::ui
