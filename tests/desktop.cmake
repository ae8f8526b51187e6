# The register used as a person uses it: the real executable under an X
# server of its own (Xvfb), driven with xdotool (desktop/run-desktop.sh).
# Its screenshots go to desktop-screenshots in the build folder.
if(BUILD_TESTING AND TARGET zakromnik)
  add_test(NAME desktop.UsedAsAPerson
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/desktop/run-desktop.sh $<TARGET_FILE:zakromnik>
                   ${CMAKE_CURRENT_BINARY_DIR}/desktop-screenshots)
  # Alone, so that a busy machine cannot make its waits for windows run out.
  set_tests_properties(desktop.UsedAsAPerson PROPERTIES TIMEOUT 180 LABELS desktop RUN_SERIAL TRUE)
endif()
