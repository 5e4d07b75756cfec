# Configures a release build of the game in SCRATCH and fails when its build information would let
# development-only switches through (tessel-player, built beside the tests, shows the game refusing them).
file(REMOVE_RECURSE "${SCRATCH}")
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${SCRATCH}" -G "${GENERATOR}" -DCMAKE_BUILD_TYPE=Release
                        -DTESSEL_TESTS=OFF -DTESSEL_BENCH=OFF
                RESULT_VARIABLE configured OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "The release configuration failed:\n${errors}")
endif()
file(READ "${SCRATCH}/generated/BuildInfo.h" info)
string(FIND "${info}" "kDevelopmentBuild = false" at)
if(at EQUAL -1)
  message(FATAL_ERROR "A release configuration accepts development-only switches:\n${info}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
message(STATUS "The release configuration refuses development-only switches")
