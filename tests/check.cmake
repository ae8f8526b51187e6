# Tests of zakromnik-check: a GoogleTest program that runs the tool as a
# separate process on goods files it makes in a temporary folder.
if(BUILD_TESTING)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_executable(check_tests ${CMAKE_CURRENT_LIST_DIR}/check/check_test.cpp)
  target_link_libraries(check_tests PRIVATE zakromnik_model GTest::gtest GTest::gtest_main)
  target_link_libraries(check_tests PRIVATE zakromnik_warnings)
  target_include_directories(check_tests PRIVATE ${PROJECT_SOURCE_DIR}/model/tests)
  target_compile_definitions(check_tests PRIVATE ZAK_CHECK_PATH="$<TARGET_FILE:zakromnik-check>"
                                                 ZAK_EXPECTED_VERSION="${PROJECT_VERSION}")
  add_dependencies(check_tests zakromnik-check)
  gtest_discover_tests(check_tests TEST_PREFIX check. DISCOVERY_TIMEOUT 60)
endif()
