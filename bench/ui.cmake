# ui_bench: the main window on a register of a million goods, offscreen,
# with each figure set against a baseline of the same run. Run with
#   cmake -S . -B build-ui-bench -DCMAKE_BUILD_TYPE=Release && cmake --build build-ui-bench --target ui_bench &&
#   taskset -c 0 build-ui-bench/bench/ui_bench
if(ZAK_BUILD_UI)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
  add_executable(ui_bench ${CMAKE_CURRENT_LIST_DIR}/ui_bench.cpp)
  target_link_libraries(ui_bench PRIVATE zakromnik_ui Qt6::Test)
  # The model's own figures, for the window's baselines.
  add_dependencies(ui_bench zakromnik-check)
  target_compile_definitions(ui_bench PRIVATE ZAK_CHECK_TOOL="$<TARGET_FILE:zakromnik-check>")
  target_link_libraries(ui_bench PRIVATE zakromnik_warnings)
endif()
