/*
 * Feeds the platform's typed text into whichever field holds the focus, and mirrors the value into
 * a label. gFocused is the one shared focus pointer; Focus and Blur change it and switch the
 * platform's text input along with it. Each frame the focused field's Update handles Escape, then
 * typing, Backspace and finally Return. _length counts code points and must change together with
 * _value.
 */
#include "engine/ui/TextField.h"

#include "engine/Node.h"
#include "engine/text/RichText.h"
#include "platform/Input.h"

namespace engine::ui {
namespace {

TextField* gFocused = nullptr;

struct FieldKeys {
  platform::Key backspace, enter, keypadEnter, escape;
};

const FieldKeys& Keys() {
  using platform::Input;
  static const FieldKeys keys{Input::KeyFromName("Backspace"), Input::KeyFromName("Return"),
                              Input::KeyFromName("Keypad Enter"), Input::KeyFromName("Escape")};
  return keys;
}

// Drops control characters, DEL and U+FFFD, the mark for undecodable input: a tab (0x09) is
// refused, 0xE9 is kept.
bool Printable(char32_t c) { return c >= 0x20 && c != 0x7F && c != 0xFFFD && !(c >= 0x80 && c < 0xA0); }

}  // namespace

TextField::TextField(const TextField& o)
    : Component(o),
      placeholder(o.placeholder),
      maxLength(o.maxLength),
      accept(o.accept),
      transform(o.transform),
      _label(o._label),
      _value(o._value),
      _length(o._length) {}

void TextField::OnCloned(const CloneMap& map) { _label = map.Map(_label.Get()); }

TextField* TextField::Focused() { return gFocused; }

void TextField::SetValue(std::string value) {
  _value = std::move(value);
  _length = text::DecodeUtf8(_value).size();
  Show();
}

void TextField::Focus() {
  if (gFocused == this) return;
  // The old field blurs first, because Blur switches text input off and would otherwise undo the
  // request below.
  if (gFocused) gFocused->Blur();
  gFocused = this;
  platform::Input::SetTextInputWanted(true);
  Show();
}

void TextField::Blur() {
  if (gFocused != this) return;
  gFocused = nullptr;
  platform::Input::SetTextInputWanted(false);
  Show();
}

void TextField::OnPointerClick(PointerEventData&) { Focus(); }

void TextField::OnDisable() { Blur(); }

// gFocused is a plain pointer, so it must be cleared before this field is gone.
void TextField::OnDestroy() { Blur(); }

bool TextField::Type(std::string_view utf8) {
  // The hard limit caps larger settings: 0 gives 256, 9 gives 9 and 1000 gives 256.
  const std::size_t limit = maxLength > 0 && maxLength < kMaxLength ? maxLength : kMaxLength;
  bool changed = false;
  for (char32_t c : text::DecodeUtf8(utf8)) {
    if (_length >= limit) break;
    // The filter sees the character as typed, before transform changes it.
    if (!Printable(c) || (accept && !accept(c))) continue;
    if (transform) c = transform(c);
    _value += text::EncodeUtf8(std::u32string_view(&c, 1));
    ++_length;
    changed = true;
  }
  return changed;
}

bool TextField::Erase() {
  if (_value.empty()) return false;
  // Steps back over UTF-8 continuation bytes to the lead byte, so a two-byte character such as C3
  // A9 goes as a whole.
  std::size_t end = _value.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(_value[end]) & 0xC0) == 0x80) --end;
  _value.resize(end);
  --_length;
  return true;
}

void TextField::Update() {
  if (gFocused != this) {
    // Gives an unfocused field its first value or placeholder.
    if (!_shownOnce) Show();
    return;
  }
  using platform::Input;
  const FieldKeys& keys = Keys();
  if (Input::GetKeyDown(keys.escape)) {
    Blur();
    return;
  }
  bool changed = Type(Input::TypedText());
  // Erase stands first so that it still runs when typing has already set changed.
  if (Input::GetKeyDown(keys.backspace)) changed = Erase() || changed;
  if (changed) {
    Show();
    onValueChanged.Invoke(_value);
  }
  if (Input::GetKeyDown(keys.enter) || Input::GetKeyDown(keys.keypadEnter)) onSubmit.Invoke(_value);
}

void TextField::Show() {
  Text* label = _label.Get();
  if (!label) return;
  const bool focused = gFocused == this;
  if (_shownOnce && focused == _shownFocus && _shown == _value) return;
  _shownOnce = true;
  _shownFocus = focused;
  _shown = _value;
  label->richText = false;  // what was typed is shown as typed
  // The caret is a trailing underscore: a focused field holding AB shows AB_, and an empty one
  // shows just the underscore.
  label->SetText(_value.empty() && !focused ? placeholder : _value + (focused ? "_" : ""));
}

}  // namespace engine::ui
