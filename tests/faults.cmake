# The goods file under failures of the system: injected through the text
# file's table of system calls, and real ones as an unprivileged user.
if(BUILD_TESTING)
  zak_add_gtest(faults_tests PREFIX faults SOURCES ${CMAKE_CURRENT_LIST_DIR}/faults/faults_test.cpp TIMEOUT 120)
endif()
