// The native build links Debian's libstb for these; the browser compiles them itself, and so does the
// fuzz target of the browser's picture reader (TESSEL_PICTURES_STB), for its coverage counters.
// The native build globs this folder too; only those two compile it.
#if defined(__EMSCRIPTEN__) || defined(TESSEL_PICTURES_STB)
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

#endif  // __EMSCRIPTEN__ || TESSEL_PICTURES_STB
