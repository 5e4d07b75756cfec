# The game's modules, for the native build (CMakeLists.txt) and the browser build (web/Web.cmake) alike:
# one list, one layer check. Each build finds its outside libraries before including this file; the
# browser build also lists in TESSEL_REPLACED_SOURCES the native files its src/platform/web replaces.
#
# One static library per module, sources globbed so adding a file never means editing this list.
# Modules stand in layers: a module links only modules of lower layers (same-layer modules never meet),
# so the include graph has no cycles. tessel_check_layers() at the end refuses any upward link, also
# one added later with target_link_libraries.
set(TESSEL_MODULES "")
function(tessel_module dir layer)
  set(name tessel_${dir})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp")
  if(TESSEL_REPLACED_SOURCES)
    list(REMOVE_ITEM srcs ${TESSEL_REPLACED_SOURCES})
  endif()
  if(NOT srcs)
    message(FATAL_ERROR "Module ${dir} has no sources: create its folder when its first file arrives")
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src" "${CMAKE_BINARY_DIR}/generated")
  target_link_libraries(${name} PUBLIC ${ARGN})
  set_property(TARGET ${name} PROPERTY TESSEL_LAYER ${layer})
  set(TESSEL_MODULES ${TESSEL_MODULES} ${name} PARENT_SCOPE)
endfunction()

function(tessel_check_layers)
  foreach(module ${TESSEL_MODULES})
    get_target_property(layer ${module} TESSEL_LAYER)
    get_target_property(links ${module} LINK_LIBRARIES)
    get_target_property(interface ${module} INTERFACE_LINK_LIBRARIES)
    foreach(dep IN LISTS links interface)
      if(dep IN_LIST TESSEL_MODULES)
        get_target_property(depLayer ${dep} TESSEL_LAYER)
        if(NOT depLayer LESS layer)
          message(FATAL_ERROR "${module} (layer ${layer}) must not link ${dep} (layer ${depLayer}): "
                              "modules link only modules of lower layers")
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()

# What the bottom modules link outside the game, per build. The browser's SDL, compat headers and
# header-only libraries (tessel_web_deps) reach every module through base; it has no threads library.
if(EMSCRIPTEN)
  set(tessel_base_deps tessel_web_deps)
  set(tessel_records_deps "")
  set(tessel_platform_deps "")
else()
  set(tessel_base_deps Threads::Threads)
  set(tessel_records_deps nlohmann_json::nlohmann_json)
  set(tessel_platform_deps PkgConfig::SDL2 PkgConfig::STB PkgConfig::PNG CURL::libcurl)
endif()

tessel_module(base 0 ${tessel_base_deps})
# The record shapes and their JSON form: what the game and the server share. No
# engine, window or SDL below it, so the server builds without them.
tessel_module(records 1 tessel_base ${tessel_records_deps})
tessel_module(platform 2 tessel_records ${tessel_platform_deps})
tessel_module(engine 3 tessel_platform)
# The software renderers' pixel loops (headless frames, the web canvas) are the game's hottest code;
# -O3 lets the compiler vectorise the fills and blends.
set_source_files_properties(src/platform/headless/HeadlessWindow.cpp TARGET_DIRECTORY tessel_platform
                            PROPERTIES COMPILE_OPTIONS "-O3")
if(NOT EMSCRIPTEN AND ALSA_FOUND)
  target_link_libraries(tessel_platform PUBLIC PkgConfig::ALSA)
  set_source_files_properties(src/platform/desktop/Audio.cpp TARGET_DIRECTORY tessel_platform
                              PROPERTIES COMPILE_DEFINITIONS TESSEL_HAVE_ALSA)
endif()
tessel_module(core 4 tessel_engine)
# The game's vocabulary on top of the framework: its signal records, grid positions, interaction modes.
tessel_module(game 5 tessel_core)
tessel_module(style 6 tessel_game)
tessel_module(data 6 tessel_game)
tessel_module(puzzle 7 tessel_data)
tessel_module(services 8 tessel_puzzle tessel_style)
tessel_module(popups 9 tessel_services tessel_style)
tessel_module(menus 10 tessel_popups)
tessel_module(board 11 tessel_menus)
tessel_module(scenes 12 tessel_board)
# The cloud-save server (tessel-server) uses records and base only; at the top layer so that no game
# module can include it. It alone signs and checks access tokens (libsodium). The browser build has no
# server.
if(NOT EMSCRIPTEN)
  tessel_module(server 12 tessel_records PkgConfig::HTTPLIB SQLite::SQLite3 PkgConfig::LIBPQ PkgConfig::SODIUM
    Boost::headers)
endif()
# The development console sits on top of everything it commands. The browser build a player gets has
# none; native builds have it while TESSEL_DEV_CONSOLE is on.
if(TESSEL_DEV_CONSOLE AND NOT EMSCRIPTEN)
  tessel_module(console 13 tessel_scenes)
endif()
tessel_check_layers()
