# Sanitizer and fuzzing flags, added to ilo_options so that every target of
# the project (libraries, programs, tests) is built the same way.

if(ILO_SANITIZE)
  if(MSVC)
    message(FATAL_ERROR "ILO_SANITIZE needs gcc or clang")
  endif()
  # Any finding aborts the process, so a test cannot pass over one.
  set(ILO_SANITIZER_FLAGS -fsanitize=address,undefined
                          -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(ilo_options INTERFACE ${ILO_SANITIZER_FLAGS})
  target_link_options(ilo_options INTERFACE ${ILO_SANITIZER_FLAGS})
endif()

if(ILO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ILO_FUZZ needs clang (libFuzzer)")
  endif()
  if(NOT BUILD_TESTING)
    message(FATAL_ERROR "ILO_FUZZ needs BUILD_TESTING (the fake platform)")
  endif()
  # Coverage feedback for libFuzzer in all code; only the fuzz targets link
  # libFuzzer's main (-fsanitize=fuzzer, in fuzz/CMakeLists.txt).
  target_compile_options(ilo_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
