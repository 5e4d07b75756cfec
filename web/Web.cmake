# The browser build (scripts/web): the same modules as the native game, compiled by emscripten, with
# src/platform/web in place of the desktop window and libcurl. The SDL libraries come from
# TESSEL_WEB_PREFIX, built from Debian's sources by scripts/web (emscripten's ports need the internet).
set(TESSEL_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "SDL libraries built for the browser")
if(NOT EXISTS "${TESSEL_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "No browser SDL in ${TESSEL_WEB_PREFIX}: run scripts/web, which builds it once")
endif()

# Header-only libraries from the machine's own include folder, without the rest of /usr/include.
set(sys "${CMAKE_BINARY_DIR}/sysinclude")
file(MAKE_DIRECTORY "${sys}")
file(CREATE_LINK /usr/include/nlohmann "${sys}/nlohmann" SYMBOLIC)
foreach(h stb_image.h stb_image_write.h)
  file(CREATE_LINK "/usr/include/stb/${h}" "${sys}/${h}" SYMBOLIC)
endforeach()

set(TESSEL_ASSETS_DIR "/assets")
set(TESSEL_FONT_DIR "/fonts")
set(TESSEL_DEVELOPMENT_BUILD_VALUE false)
configure_file(src/platform/BuildInfo.h.in "${CMAKE_BINARY_DIR}/generated/BuildInfo.h" @ONLY)

set(web_flags -fexceptions -Wno-deprecated-experimental-coroutine -Wno-gnu-zero-variadic-macro-arguments)
add_compile_options(-Wall -Wextra -Wno-missing-field-initializers -Werror=unused-result ${web_flags})
add_link_options(-fexceptions)

add_library(tessel_web_deps INTERFACE)
target_include_directories(tessel_web_deps SYSTEM INTERFACE "${CMAKE_SOURCE_DIR}/web/compat" "${sys}"
                           "${TESSEL_WEB_PREFIX}/include/SDL2" "${TESSEL_WEB_PREFIX}/include")
target_link_libraries(tessel_web_deps INTERFACE
  "${TESSEL_WEB_PREFIX}/lib/libSDL2_ttf.a" "${TESSEL_WEB_PREFIX}/lib/libfreetype.a"
  "${TESSEL_WEB_PREFIX}/lib/libSDL2_image.a" "${TESSEL_WEB_PREFIX}/lib/libSDL2_mixer.a"
  "${TESSEL_WEB_PREFIX}/lib/libSDL2.a")

# The desktop window, the libcurl client and the crash handler have browser counterparts in src/platform/web.
set(web_replaced "${CMAKE_SOURCE_DIR}/src/platform/sdl/SdlWindow.cpp" "${CMAKE_SOURCE_DIR}/src/platform/desktop/CurlWeb.cpp"
                 "${CMAKE_SOURCE_DIR}/src/platform/desktop/CrashHandler.cpp")
# Only the page calls the typing functions: from a library the linker would leave them out.
set(web_page_srcs "${CMAKE_SOURCE_DIR}/src/platform/web/WebText.cpp")
set(TESSEL_REPLACED_SOURCES ${web_replaced} ${web_page_srcs})
# The same modules and layer check as the native build.
include(cmake/Modules.cmake)

file(GLOB web_app_srcs CONFIGURE_DEPENDS app/web/*.cpp)
add_executable(tessel ${web_app_srcs} ${web_page_srcs})
target_link_libraries(tessel PRIVATE tessel_scenes)
set_target_properties(tessel PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
# The page reaches its server through its own origin (`serve.py --api /api/=URL`): the same settings
# as the native game's, with the server's addresses as paths the game puts on the page's origin.
file(READ "${CMAKE_SOURCE_DIR}/assets/config/settings.json" web_settings_json)
foreach(pair "cloudSaveBaseUrl=/api" "remoteConfigUrl=/api/remote_config" "analyticsUrl=/api/analytics/events"
             "crashReportsUrl=/api/crash_reports")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 key)
  list(GET pair 1 value)
  string(JSON web_settings_json SET "${web_settings_json}" "${key}" "\"${value}\"")
endforeach()
set(web_settings "${CMAKE_BINARY_DIR}/web-settings.json")
set(web_settings_old "")
if(EXISTS "${web_settings}")
  file(READ "${web_settings}" web_settings_old)
endif()
if(NOT web_settings_old STREQUAL web_settings_json)  # an unchanged file does not relink the page
  file(WRITE "${web_settings}" "${web_settings_json}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/config/settings.json")

# Options given as SHELL: so CMake keeps repeated flags. Only the two faces the game uses, not the whole font
# folder, and of them only the scripts our texts are written in (Latin, punctuation, arrows, symbols):
# a third of the faces, about 0.4 MB less for a first visit. Outlines, hinting and kerning stay, so the
# page draws text as the desktop game does.
find_program(TESSEL_SYSTEM_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(web_font_unicodes "U+0020-007E,U+00A0-024F,U+0300-036F,U+2000-206F,U+20A0-20CF,U+2100-215F,U+2190-21FF,U+2200-22FF,U+25A0-25FF,U+2600-26FF,U+FFFD")
set(web_fonts "")
foreach(f DejaVuSans.ttf DejaVuSans-Bold.ttf)
  set(font_in "/usr/share/fonts/truetype/dejavu/${f}")
  set(font_out "${CMAKE_BINARY_DIR}/fonts/${f}")
  set(font_stamp "${CMAKE_BINARY_DIR}/fonts/${f}.unicodes")
  set(font_stamp_old "")
  if(EXISTS "${font_stamp}")
    file(READ "${font_stamp}" font_stamp_old)
  endif()
  if(NOT EXISTS "${font_out}" OR "${font_in}" IS_NEWER_THAN "${font_out}" OR NOT font_stamp_old STREQUAL web_font_unicodes)
    file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/fonts")
    execute_process(COMMAND "${TESSEL_SYSTEM_PYTHON}" -m fontTools.subset "${font_in}" "--unicodes=${web_font_unicodes}"
                            "--output-file=${font_out}" "--layout-features=*" --legacy-kern --notdef-outline
                            "--name-IDs=*" "--name-languages=*" --glyph-names --hinting
                    RESULT_VARIABLE subset_rc ERROR_VARIABLE subset_errors)
    if(NOT subset_rc EQUAL 0)
      message(FATAL_ERROR "Could not subset ${font_in} (Debian's python3-fonttools):\n${subset_errors}")
    endif()
    file(WRITE "${font_stamp}" "${web_font_unicodes}")
  endif()
  list(APPEND web_fonts "SHELL:--preload-file ${font_out}@/fonts/${f}")
endforeach()
target_link_options(tessel PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sFETCH=1 -lidbfs.js -sFORCE_FILESYSTEM=1
  -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sMODULARIZE=0
  "-sEXPORTED_RUNTIME_METHODS=['FS','ccall','cwrap','UTF8ToString','stringToUTF8','lengthBytesUTF8']"
  # SDL's audio needs these; a file keeps their "$" away from the shell.
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.json"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets" "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/assets/icon"
  "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/assets/config/settings.json"
  "SHELL:--preload-file ${web_settings}@/assets/config/settings.json"
  ${web_fonts})
# The packed assets are made at link time: any changed asset relinks.
file(GLOB_RECURSE web_assets CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
set_property(TARGET tessel APPEND PROPERTY LINK_DEPENDS ${web_assets} "${web_settings}" "${CMAKE_BINARY_DIR}/fonts/DejaVuSans.ttf"
                                                  "${CMAKE_BINARY_DIR}/fonts/DejaVuSans-Bold.ttf")

# The page around the game: the HTML, its script, its manifest and the icon, copied beside tessel.js.
foreach(f index.html tessel-page.js manifest.webmanifest)
  configure_file("${CMAKE_SOURCE_DIR}/web/${f}" "${CMAKE_BINARY_DIR}/${f}" COPYONLY)
endforeach()
configure_file("${CMAKE_SOURCE_DIR}/assets/icon/icon_128.png" "${CMAKE_BINARY_DIR}/icon.png" COPYONLY)

# Home screen icons, the service worker for this build and the compressed copies (web/finish.js).
find_program(TESSEL_NODE node REQUIRED)
add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/sw.js" "${CMAKE_BINARY_DIR}/build-id.txt"
  COMMAND "${TESSEL_NODE}" "${CMAKE_SOURCE_DIR}/web/finish.js" "${CMAKE_BINARY_DIR}" "${CMAKE_SOURCE_DIR}"
  DEPENDS tessel "${CMAKE_SOURCE_DIR}/web/finish.js" "${CMAKE_SOURCE_DIR}/web/sw.js"
    "${CMAKE_SOURCE_DIR}/assets/icon/icon_256.png" "${CMAKE_BINARY_DIR}/index.html"
    "${CMAKE_BINARY_DIR}/tessel-page.js" "${CMAKE_BINARY_DIR}/manifest.webmanifest"
  COMMENT "Finishing the page: icons, service worker, compressed copies" VERBATIM)
add_custom_target(tessel_page ALL DEPENDS "${CMAKE_BINARY_DIR}/sw.js")
