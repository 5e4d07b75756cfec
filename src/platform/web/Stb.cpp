// The native build links Debian's libstb for these; the browser compiles them itself.
// The native build globs this folder too; only emscripten compiles it.
#ifdef __EMSCRIPTEN__
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>

#endif  // __EMSCRIPTEN__
