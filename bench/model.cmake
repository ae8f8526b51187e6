# model_bench: the goods model on a register of a million goods, with each
# figure set against a baseline of the same run. Run by bench/run-model.sh.
add_executable(model_bench ${CMAKE_CURRENT_LIST_DIR}/model_bench.cpp)
target_link_libraries(model_bench PRIVATE zakromnik_model)
# The figures of the check tool run the tool built from this tree.
add_dependencies(model_bench zakromnik-check)
target_compile_definitions(model_bench PRIVATE ZAK_CHECK_TOOL="$<TARGET_FILE:zakromnik-check>")
target_link_libraries(model_bench PRIVATE zakromnik_warnings)
