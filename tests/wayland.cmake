# The window under weston, headless, through Qt's Wayland platform
# (wayland/run-wayland.sh).
if(BUILD_TESTING AND TARGET zakromnik)
  add_test(NAME wayland.StartsUnderWeston
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/wayland/run-wayland.sh $<TARGET_FILE:zakromnik>)
  set_tests_properties(wayland.StartsUnderWeston PROPERTIES TIMEOUT 120 LABELS desktop)
endif()
