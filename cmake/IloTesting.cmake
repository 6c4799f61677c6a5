# Test helpers: GoogleTest from the system, one function to add a test
# program.

find_package(GTest REQUIRED)
include(GoogleTest)

# ilo_add_test(<name> SOURCES <files...> LIBRARIES <targets...>)
function(ilo_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;LIBRARIES")
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} ilo_options
                                        GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
