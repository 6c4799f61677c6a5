# Test helpers: GoogleTest, one function to add a test program.

include(GoogleTest)

if(CMAKE_CROSSCOMPILING)
  # The system's GoogleTest is built for the build machine; build one for
  # the target from Debian's sources instead.
  set(ILO_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
      "GoogleTest sources, built for the target when cross compiling")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ILO_GTEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/_gtest
                   EXCLUDE_FROM_ALL)
else()
  find_package(GTest)
  if(NOT GTest_FOUND)
    message(FATAL_ERROR
      "GoogleTest was not found; the tests need it. On Debian or Ubuntu "
      "install the package libgtest-dev (sudo apt-get install "
      "libgtest-dev), or configure with -DBUILD_TESTING=OFF to build the "
      "programs alone.")
  endif()
endif()

# ilo_add_test(<name> SOURCES <files...> LIBRARIES <targets...>
#              [LABELS <labels...>])
#
# Tests that start the real programs carry the label "e2e": they wait at
# 99 ms a character, so `ctest -LE e2e` is the quick loop after a change.
#
# Natively every test case is its own ctest entry. Under an emulator (wine)
# starting a program costs far more than a test case, so the whole program
# is one ctest entry there.
function(ilo_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;LIBRARIES;LABELS")
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} ilo_options
                                        GTest::gtest GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 LABELS "${ARG_LABELS}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 120 LABELS "${ARG_LABELS}")
  endif()
endfunction()
