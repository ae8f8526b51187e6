# The window's program under SIGTERM, SIGHUP and SIGINT, idle, with a dialog
# open, in the middle of a save, during the load and with the start-up box
# open, and started with its standard
# descriptors closed: the real executable on an X server of its own
# (Xvfb), driven with xdotool (signals/run-signals.sh).
if(BUILD_TESTING AND TARGET zakromnik)
  add_test(NAME signals.CloseTheWindowAfterTheSave
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/signals/run-signals.sh $<TARGET_FILE:zakromnik>
                   $<TARGET_FILE:zakromnik-check>)
  # Alone, so that a busy machine cannot make its waits for windows run out.
  set_tests_properties(signals.CloseTheWindowAfterTheSave PROPERTIES TIMEOUT 180 LABELS desktop RUN_SERIAL TRUE)
endif()
