# Checks that configuring the web page where emscripten is missing stops
# with the toolchain's own message (cmake/emscripten.cmake) and no error of
# CMake's after it.
#
#   cmake -DSOURCE_DIR=<source tree> -DSCRATCH_DIR=<folder>
#         -P cmake/IloWebPresetCheck.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR OR NOT SCRATCH_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=... -DSCRATCH_DIR=... -P "
          "${CMAKE_CURRENT_LIST_FILE}")
endif()
file(REMOVE_RECURSE ${SCRATCH_DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${SCRATCH_DIR}/build
          --toolchain ${SOURCE_DIR}/cmake/emscripten.cmake
          -DILO_EMSCRIPTEN_TOOLCHAIN=${SCRATCH_DIR}/missing/Emscripten.cmake
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
file(REMOVE_RECURSE ${SCRATCH_DIR})
string(REGEX MATCHALL "CMake Error" error_heads "${errors}")
list(LENGTH error_heads error_count)
if(result EQUAL 0)
  message(FATAL_ERROR "configuring without emscripten did not stop:\n"
          "${output}${errors}")
endif()
if(NOT errors MATCHES "emscripten was not found" OR NOT error_count EQUAL 1)
  message(FATAL_ERROR "configuring without emscripten should give its own "
          "message alone; it gave ${error_count} errors:\n${errors}")
endif()
