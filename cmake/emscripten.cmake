# Toolchain file of the web preset: Debian's emscripten, whose own toolchain
# file this loads. Without it, configuring stops here with a message that
# names the package instead of CMake's "Could not find toolchain file", and
# before project() looks for the compilers, so that no error of CMake's own
# follows it.

# (ILO_EMSCRIPTEN_TOOLCHAIN given when configuring names another one; the
# test of this stop names one that is missing.)
if(NOT ILO_EMSCRIPTEN_TOOLCHAIN)
  set(ILO_EMSCRIPTEN_TOOLCHAIN
      /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
endif()
if(NOT EXISTS "${ILO_EMSCRIPTEN_TOOLCHAIN}")
  message(FATAL_ERROR
    "emscripten was not found (${ILO_EMSCRIPTEN_TOOLCHAIN}); the web page "
    "needs it. On Debian or Ubuntu install the package emscripten "
    "(as root, or with sudo: apt-get install --no-install-recommends "
    "emscripten), and Node.js with npm where the machine has none (README.md, "
    "\"In a web browser\").")
endif()
# The top CMakeLists.txt reads this file once before project() for the check
# alone (see there).
if(ILO_EMSCRIPTEN_CHECK_ONLY)
  return()
endif()
include("${ILO_EMSCRIPTEN_TOOLCHAIN}")
