# Tests of zakromnik-check: a GoogleTest program that runs the tool as a
# separate process on goods files it makes in a temporary folder.
if(BUILD_TESTING)
  zak_add_gtest(check_tests PREFIX check SOURCES ${CMAKE_CURRENT_LIST_DIR}/check/check_test.cpp)
  target_compile_definitions(check_tests PRIVATE ZAK_CHECK_PATH="$<TARGET_FILE:zakromnik-check>"
                                                 ZAK_EXPECTED_VERSION="${PROJECT_VERSION}")
  add_dependencies(check_tests zakromnik-check)
endif()
