# Cross build of the Windows programs (x86_64) with Debian's mingw-w64
# compilers; tests run under wine through cmake/wine-run.sh.
#
# The posix thread model is needed by GoogleTest (std::mutex), and -static
# links the C++ run-time in, so each .exe needs only system DLLs.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ILO_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ILO_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ILO_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ILO_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ILO_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Given as "/bin/sh <script>", so that a lost execute bit does not matter.
set(CMAKE_CROSSCOMPILING_EMULATOR /bin/sh ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
