# The window's program as a process: its options, its one-window lock on a
# register's file and folder (which zakromnik-check does not take), and the
# desktop entry's command as a launcher runs it. A GoogleTest program that
# starts the real zakromnik on an X server of its own.
if(BUILD_TESTING AND TARGET zakromnik)
  zak_add_gtest(window_process_tests PREFIX window SOURCES ${CMAKE_CURRENT_LIST_DIR}/window/window_process_test.cpp
                TIMEOUT 120)
  target_compile_definitions(window_process_tests PRIVATE
    ZAK_WINDOW_PATH="$<TARGET_FILE:zakromnik>"
    ZAK_CHECK_PATH="$<TARGET_FILE:zakromnik-check>"
    ZAK_DESKTOP_ENTRY="${PROJECT_SOURCE_DIR}/ui/zakromnik.desktop"
    ZAK_EXPECTED_VERSION="${PROJECT_VERSION}")
  add_dependencies(window_process_tests zakromnik zakromnik-check)
endif()
