# The libFuzzer targets of fuzz/ (scripts/fuzz), one per fuzz/*.cpp. Every module is already built with
# the fuzzer's instrumentation; libpng and zlib are too, from Debian's sources that scripts/fuzz unpacks
# into build/fuzz-deps: the system's copies carry no coverage counters, so the fuzzer could not see
# what an input does inside the decoder.
set(TESSEL_FUZZ_DEPS "${CMAKE_SOURCE_DIR}/build/fuzz-deps/src" CACHE PATH "libpng and zlib sources for the fuzz build")
foreach(dep zlib libpng)
  if(NOT EXISTS "${TESSEL_FUZZ_DEPS}/${dep}")
    message(FATAL_ERROR "No ${dep} sources in ${TESSEL_FUZZ_DEPS}: run scripts/fuzz, which fetches them once")
  endif()
endforeach()

set(zlib_dir "${TESSEL_FUZZ_DEPS}/zlib")
add_library(tessel_fuzz_zlib STATIC
  ${zlib_dir}/adler32.c ${zlib_dir}/compress.c ${zlib_dir}/crc32.c ${zlib_dir}/deflate.c ${zlib_dir}/infback.c
  ${zlib_dir}/inffast.c ${zlib_dir}/inflate.c ${zlib_dir}/inftrees.c ${zlib_dir}/trees.c ${zlib_dir}/uncompr.c
  ${zlib_dir}/zutil.c)
target_include_directories(tessel_fuzz_zlib SYSTEM PUBLIC "${zlib_dir}")
# Their code, not ours: the sanitizers still check it, our warnings do not.
target_compile_options(tessel_fuzz_zlib PRIVATE -w)

set(png_dir "${TESSEL_FUZZ_DEPS}/libpng")
# libpng's default configuration, as its own build makes it.
configure_file("${png_dir}/scripts/pnglibconf.h.prebuilt" "${CMAKE_BINARY_DIR}/fuzz-png/pnglibconf.h" COPYONLY)
add_library(tessel_fuzz_png STATIC
  ${png_dir}/png.c ${png_dir}/pngerror.c ${png_dir}/pngget.c ${png_dir}/pngmem.c ${png_dir}/pngpread.c
  ${png_dir}/pngread.c ${png_dir}/pngrio.c ${png_dir}/pngrtran.c ${png_dir}/pngrutil.c ${png_dir}/pngset.c
  ${png_dir}/pngtrans.c ${png_dir}/pngwio.c ${png_dir}/pngwrite.c ${png_dir}/pngwtran.c ${png_dir}/pngwutil.c)
target_include_directories(tessel_fuzz_png SYSTEM PUBLIC "${png_dir}" "${CMAKE_BINARY_DIR}/fuzz-png")
target_compile_options(tessel_fuzz_png PRIVATE -w)
target_link_libraries(tessel_fuzz_png PUBLIC tessel_fuzz_zlib)
# Whatever links the system libpng in this build gets this one instead. The platform module sees its
# headers first: the SDL flags name the system's libpng folder too.
target_include_directories(tessel_platform SYSTEM BEFORE PRIVATE "${png_dir}" "${CMAKE_BINARY_DIR}/fuzz-png")
set_target_properties(PkgConfig::PNG PROPERTIES INTERFACE_LINK_LIBRARIES tessel_fuzz_png
                      INTERFACE_INCLUDE_DIRECTORIES "" INTERFACE_COMPILE_OPTIONS "" INTERFACE_LINK_OPTIONS ""
                      INTERFACE_LINK_DIRECTORIES "")

add_custom_target(fuzz)
file(GLOB fuzz_srcs CONFIGURE_DEPENDS fuzz/*.cpp)
# The browser's decoder has a target of its own below.
list(FILTER fuzz_srcs EXCLUDE REGEX "/pictures_stb\\.cpp$")
foreach(src ${fuzz_srcs})
  get_filename_component(fname ${src} NAME_WE)
  add_executable(fuzz_${fname} EXCLUDE_FROM_ALL ${src})
  target_link_libraries(fuzz_${fname} PRIVATE tessel_services)
  if(fname MATCHES "^server_")
    target_link_libraries(fuzz_${fname} PRIVATE tessel_server)
  endif()
  target_link_options(fuzz_${fname} PRIVATE -fsanitize=fuzzer)
  target_compile_definitions(fuzz_${fname} PRIVATE TESSEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(fuzz fuzz_${fname})
endforeach()

# The browser reads pictures with stb (src/platform/web/Stb.cpp) behind the same checks and limits:
# the same picture reader compiled for that decoder, with stb's code built here rather than Debian's
# uninstrumented libstb. Only base beside it, so the libpng reader of the platform module stays out.
add_executable(fuzz_pictures_stb EXCLUDE_FROM_ALL fuzz/pictures_stb.cpp src/platform/Pictures.cpp
               src/platform/web/Stb.cpp)
target_compile_definitions(fuzz_pictures_stb PRIVATE TESSEL_PICTURES_STB=1)
# stb copies an empty first IDAT chunk to its still unallocated buffer, memcpy(NULL, p, 0): undefined
# on paper, nothing done in fact (seeds/pictures_stb/empty_first_idat.png). Only that check is off, only
# in stb's code; ASan still sees every access.
set_source_files_properties(src/platform/web/Stb.cpp PROPERTIES COMPILE_OPTIONS -fno-sanitize=nonnull-attribute)
target_include_directories(fuzz_pictures_stb SYSTEM PRIVATE ${STB_INCLUDE_DIRS})
target_link_libraries(fuzz_pictures_stb PRIVATE tessel_base)
target_link_options(fuzz_pictures_stb PRIVATE -fsanitize=fuzzer)
add_dependencies(fuzz fuzz_pictures_stb)
