# The GoogleTest programs of the tree, each declared by zak_add_gtest:
#
#   zak_add_gtest(<target> PREFIX <name> SOURCES <file>... [LIBRARIES <target>...]
#                 [TIMEOUT <seconds>])
#
# builds <target> from the sources with our warnings, GoogleTest's main and
# the tests' shared helpers (zakromnik_test_support, which brings the
# model), and registers each of its tests with CTest as <name>.<suite>.<test>.
# A parameterised test is named by its instantiation's name generator, never
# by the printed bytes of its parameter, so that the names are the same in
# every build.
if(BUILD_TESTING)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

function(zak_add_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "PREFIX;TIMEOUT" "SOURCES;LIBRARIES")
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE zakromnik_test_support ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main
                                          zakromnik_warnings)
  set(properties)
  if(ARG_TIMEOUT)
    set(properties PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  endif()
  gtest_discover_tests(${target} TEST_PREFIX ${ARG_PREFIX}. DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES ${properties})
endfunction()
