# The window's program as a process: its options, its one-window lock on a
# folder (which zakromnik-check does not take), and the desktop entry's
# command as a launcher runs it. A
# GoogleTest program that starts the real zakromnik, offscreen.
if(BUILD_TESTING AND TARGET zakromnik)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_executable(window_process_tests ${CMAKE_CURRENT_LIST_DIR}/window/window_process_test.cpp)
  target_link_libraries(window_process_tests PRIVATE zakromnik_model GTest::gtest GTest::gtest_main)
  target_link_libraries(window_process_tests PRIVATE zakromnik_warnings)
  target_include_directories(window_process_tests PRIVATE ${PROJECT_SOURCE_DIR}/model/tests)
  target_compile_definitions(window_process_tests PRIVATE
    ZAK_WINDOW_PATH="$<TARGET_FILE:zakromnik>"
    ZAK_CHECK_PATH="$<TARGET_FILE:zakromnik-check>"
    ZAK_DESKTOP_ENTRY="${PROJECT_SOURCE_DIR}/ui/zakromnik.desktop"
    ZAK_EXPECTED_VERSION="${PROJECT_VERSION}")
  add_dependencies(window_process_tests zakromnik zakromnik-check)
  gtest_discover_tests(window_process_tests TEST_PREFIX window. DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 120)
endif()
