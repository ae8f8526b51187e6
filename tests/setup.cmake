# The set-up scripts' apt-get waits for a package lock another process
# holds (setup/apt-lock-wait.sh); a user whom sudo does not let in is told
# which packages to ask for (setup/no-sudo.sh). Both need root, and exit
# with 77, skipped, for another user.
if(BUILD_TESTING)
  add_test(NAME setup.AptGetWaitsForTheLock COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/setup/apt-lock-wait.sh)
  set_tests_properties(setup.AptGetWaitsForTheLock PROPERTIES TIMEOUT 120 LABELS setup SKIP_RETURN_CODE 77)
  add_test(NAME setup.WithoutSudoNamesThePackages COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/setup/no-sudo.sh)
  set_tests_properties(setup.WithoutSudoNamesThePackages PROPERTIES TIMEOUT 60 LABELS setup SKIP_RETURN_CODE 77)
endif()
