#include "engine/ui/TextField.h"

#include "engine/Node.h"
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

// The next code point of UTF-8 text at `i` (advanced past it); U+FFFD for a malformed sequence.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char lead = byte(i++);
  if (lead < 0x80) return lead;
  int extra = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t c = lead & (0x3F >> extra);
  for (; extra > 0; --extra) {
    if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (byte(i++) & 0x3F);
  }
  return c;
}

void Append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::size_t CodePoints(std::string_view s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size();) {
    NextCodePoint(s, i);
    ++n;
  }
  return n;
}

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
  _length = CodePoints(_value);
  Show();
}

void TextField::Focus() {
  if (gFocused == this) return;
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

void TextField::OnDestroy() { Blur(); }

bool TextField::Type(std::string_view utf8) {
  const std::size_t limit = maxLength > 0 && maxLength < kMaxLength ? maxLength : kMaxLength;
  bool changed = false;
  for (std::size_t i = 0; i < utf8.size() && _length < limit;) {
    char32_t c = NextCodePoint(utf8, i);
    if (!Printable(c) || (accept && !accept(c))) continue;
    if (transform) c = transform(c);
    Append(_value, c);
    ++_length;
    changed = true;
  }
  return changed;
}

bool TextField::Erase() {
  if (_value.empty()) return false;
  std::size_t end = _value.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(_value[end]) & 0xC0) == 0x80) --end;
  _value.resize(end);
  --_length;
  return true;
}

void TextField::Update() {
  if (gFocused != this) {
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
  label->SetText(_value.empty() && !focused ? placeholder : _value + (focused ? "_" : ""));
}

}  // namespace engine::ui
