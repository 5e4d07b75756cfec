// Typing in the browser: the page keeps a hidden text box focused while a text field of the game wants
// typing, so phones show their keyboard and composed text arrives whole; its text is handed on here.
// The native build globs this folder too; only emscripten compiles it.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstring>
#include <string_view>

#include "platform/Input.h"

extern "C" {

// utf8: what the player typed since the last call.
EMSCRIPTEN_KEEPALIVE void tessel_web_text(const char* utf8) {
  if (!utf8) return;
  // The page sends one input event's text; anything longer is a paste and the input queue cuts it.
  platform::Input::TextEvent(std::string_view(utf8, ::strnlen(utf8, 1024)));
}

// 1 while a text field has the focus, so the page knows to hold its text box focused.
EMSCRIPTEN_KEEPALIVE int tessel_web_text_wanted() { return platform::Input::TextInputWanted() ? 1 : 0; }

}  // extern "C"

#endif  // __EMSCRIPTEN__
