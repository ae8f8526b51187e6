# model_bench: the goods model on a register of a million goods, with each
# figure set against a baseline of the same run. Run by bench/run-model.sh.
add_executable(model_bench ${CMAKE_CURRENT_LIST_DIR}/model_bench.cpp)
target_link_libraries(model_bench PRIVATE zakromnik_model)
target_link_libraries(model_bench PRIVATE zakromnik_warnings)
