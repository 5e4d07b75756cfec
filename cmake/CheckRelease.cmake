# Configures a release build of the game in SCRATCH (configured only) and fails when it would build the
# console, or when its build information would let development-only switches such as --crash-for-test
# through (tessel-player, built beside the tests, shows the game refusing them).
file(REMOVE_RECURSE "${SCRATCH}")
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${SCRATCH}" -G "${GENERATOR}" -DCMAKE_BUILD_TYPE=Release
                        -DTESSEL_TESTS=OFF -DTESSEL_BENCH=OFF
                RESULT_VARIABLE configured OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "The release configuration failed:\n${errors}")
endif()

# The console: off by default, and no target links its module.
file(STRINGS "${SCRATCH}/CMakeCache.txt" option REGEX "^TESSEL_DEV_CONSOLE:BOOL=")
if(NOT option STREQUAL "TESSEL_DEV_CONSOLE:BOOL=OFF")
  message(FATAL_ERROR "A release configuration has the console on: ${option}")
endif()
file(GLOB build_files "${SCRATCH}/build.ninja" "${SCRATCH}/Makefile")
if(NOT build_files)
  message(FATAL_ERROR "No build files in ${SCRATCH}")
endif()
foreach(f ${build_files})
  file(READ "${f}" text)
  string(FIND "${text}" "tessel_console" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "The release build still builds the console (${f})")
  endif()
endforeach()

# The development-only switches.
file(READ "${SCRATCH}/generated/BuildInfo.h" info)
string(FIND "${info}" "kDevelopmentBuild = false" at)
if(at EQUAL -1)
  message(FATAL_ERROR "A release configuration accepts development-only switches:\n${info}")
endif()

file(REMOVE_RECURSE "${SCRATCH}")
message(STATUS "The release configuration builds no console and refuses development-only switches")
