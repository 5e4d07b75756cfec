// Typing in the browser: the page keeps a hidden text box focused while a text field of the game wants
// typing, so phones show their keyboard and composed text arrives whole; its text is handed on here.
// The window tells the page when a field takes or gives up the focus, so the page need not ask.
// The native build globs this folder too; only emscripten compiles it.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstring>
#include <string_view>

#include "platform/Input.h"
#include "platform/web/WebPage.h"

namespace platform::web {

void TellPageTextWanted() {
  static bool told = false;
  const bool wanted = Input::TextInputWanted();
  if (wanted == told) return;
  told = wanted;
  // clang-format off
  EM_ASM({ if (Module.tesselTextWanted) Module.tesselTextWanted($0 !== 0); }, wanted ? 1 : 0);
  // clang-format on
}

}  // namespace platform::web

extern "C" {

// utf8: what the player typed since the last call.
EMSCRIPTEN_KEEPALIVE void tessel_web_text(const char* utf8) {
  if (!utf8) return;
  // The page sends one input event's text; anything longer is a paste and the input queue cuts it.
  platform::Input::TextEvent(std::string_view(utf8, ::strnlen(utf8, 1024)));
}

}  // extern "C"

#endif  // __EMSCRIPTEN__
