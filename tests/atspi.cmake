# What a screen reader gets: the real executable under Xvfb, read through
# AT-SPI by a pyatspi client on a session bus of its own
# (atspi/run-atspi.sh); it prints what it hears.
if(BUILD_TESTING AND TARGET zakromnik)
  add_test(NAME atspi.ReadByAScreenReader
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/atspi/run-atspi.sh $<TARGET_FILE:zakromnik>)
  # Alone, so that a busy machine cannot make its waits for windows run out.
  set_tests_properties(atspi.ReadByAScreenReader PROPERTIES TIMEOUT 180 LABELS desktop RUN_SERIAL TRUE)
endif()
