# The goods file under failures of the system: injected through the text
# file's table of system calls, and real ones as an unprivileged user.
if(BUILD_TESTING)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  add_executable(faults_tests ${CMAKE_CURRENT_LIST_DIR}/faults/faults_test.cpp)
  target_include_directories(faults_tests PRIVATE ${PROJECT_SOURCE_DIR}/model/tests)
  target_link_libraries(faults_tests PRIVATE zakromnik_model GTest::gtest GTest::gtest_main)
  target_link_libraries(faults_tests PRIVATE zakromnik_warnings)
  gtest_discover_tests(faults_tests TEST_PREFIX faults. DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endif()
