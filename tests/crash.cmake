# The goods file under crashes: a saver of a large register (crash/crash_saver)
# is killed with SIGKILL at random moments by crash/crash_test, which checks
# the file after every kill.
if(BUILD_TESTING)
  set(ZAK_CRASH_DIR ${CMAKE_CURRENT_LIST_DIR}/crash)
  add_executable(crash_saver ${ZAK_CRASH_DIR}/crash_saver.cpp)
  target_link_libraries(crash_saver PRIVATE zakromnik_model)
  target_link_libraries(crash_saver PRIVATE zakromnik_warnings)
  add_executable(crash_test ${ZAK_CRASH_DIR}/crash_test.cpp)
  target_link_libraries(crash_test PRIVATE zakromnik_test_support)
  target_link_libraries(crash_test PRIVATE zakromnik_warnings)
  add_dependencies(crash_test crash_saver)
  add_test(NAME crash.KilledMidSave COMMAND crash_test $<TARGET_FILE:crash_saver> 120)
  set_tests_properties(crash.KilledMidSave PROPERTIES TIMEOUT 90)
  # The same while each save first keeps its copy aside: every copy found is whole.
  add_test(NAME crash.KilledMidBackup COMMAND crash_test $<TARGET_FILE:crash_saver> 120 --backup)
  set_tests_properties(crash.KilledMidBackup PROPERTIES TIMEOUT 90)
  # The same while each save rewrites the file in place under its journal:
  # after every kill, a start finds A or B.
  add_test(NAME crash.KilledMidRewriteInPlace COMMAND crash_test $<TARGET_FILE:crash_saver> 120 --in-place)
  set_tests_properties(crash.KilledMidRewriteInPlace PROPERTIES TIMEOUT 90)
endif()
