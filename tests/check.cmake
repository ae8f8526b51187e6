# Tests of zakromnik-check: a GoogleTest program that runs the tool as a
# separate process on goods files it makes in a temporary folder.
if(BUILD_TESTING)
  zak_add_gtest(check_tests PREFIX check SOURCES ${CMAKE_CURRENT_LIST_DIR}/check/check_test.cpp)
  target_compile_definitions(check_tests PRIVATE ZAK_CHECK_PATH="$<TARGET_FILE:zakromnik-check>"
                                                 ZAK_EXPECTED_VERSION="${PROJECT_VERSION}")
  add_dependencies(check_tests zakromnik-check)
endif()

# The tool's spreadsheets read back by Python's csv module and by Gnumeric.
if(BUILD_TESTING)
  add_test(NAME check.Spreadsheets
           COMMAND python3 ${CMAKE_CURRENT_LIST_DIR}/check/spreadsheets_test.py $<TARGET_FILE:zakromnik-check>)
endif()
