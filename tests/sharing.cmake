# A register shared between users: saves as each of them (setpriv), which
# replace the file and which rewrite it in place, and a co-worker's rewrite
# killed at random moments, followed by the check tool and a start.
if(BUILD_TESTING)
  zak_add_gtest(sharing_tests PREFIX sharing TIMEOUT 120 SOURCES ${CMAKE_CURRENT_LIST_DIR}/sharing/sharing_test.cpp)
  target_compile_definitions(sharing_tests PRIVATE ZAK_CHECK_PATH="$<TARGET_FILE:zakromnik-check>")
  add_dependencies(sharing_tests zakromnik-check)
endif()
