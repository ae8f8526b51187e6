# The set-up scripts' apt-get waits for a package lock another process
# holds (setup/apt-lock-wait.sh).
if(BUILD_TESTING)
  add_test(NAME setup.AptGetWaitsForTheLock COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/setup/apt-lock-wait.sh)
  set_tests_properties(setup.AptGetWaitsForTheLock PROPERTIES TIMEOUT 120 LABELS setup SKIP_RETURN_CODE 77)
endif()
