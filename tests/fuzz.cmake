# The goods-file fuzzer: one check (fuzz/GoodsFileCheck.cpp) that a libFuzzer
# target runs on generated inputs (ZAK_FUZZ=ON, clang) and that a replay
# program, built in every build, runs on the seeds and on every input that
# ever failed (fuzz/regressions).
set(ZAK_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR}/fuzz)

if(BUILD_TESTING)
  add_executable(goods_file_replay ${ZAK_FUZZ_DIR}/replay.cpp ${ZAK_FUZZ_DIR}/GoodsFileCheck.cpp)
  target_link_libraries(goods_file_replay PRIVATE zakromnik_test_support)
  target_link_libraries(goods_file_replay PRIVATE zakromnik_warnings)
  add_test(NAME fuzz.replay
           COMMAND goods_file_replay ${ZAK_FUZZ_DIR}/seeds ${ZAK_FUZZ_DIR}/regressions)
  set_tests_properties(fuzz.replay PROPERTIES TIMEOUT 120)
endif()

if(ZAK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ZAK_FUZZ needs clang++ (libFuzzer); configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # The model is compiled into the fuzzer with its instrumentation, so that
  # libFuzzer sees the coverage of the reader itself.
  get_target_property(ZAK_FUZZ_MODEL_SOURCES zakromnik_model SOURCES)
  get_target_property(ZAK_FUZZ_MODEL_DIR zakromnik_model SOURCE_DIR)
  list(TRANSFORM ZAK_FUZZ_MODEL_SOURCES PREPEND ${ZAK_FUZZ_MODEL_DIR}/)
  add_executable(goods_file_fuzz ${ZAK_FUZZ_DIR}/goods_file_fuzz.cpp ${ZAK_FUZZ_DIR}/GoodsFileCheck.cpp
                                 ${ZAK_FUZZ_MODEL_SOURCES})
  target_link_libraries(goods_file_fuzz PRIVATE zakromnik_warnings)
  # The support's headers only: its model library would come uninstrumented.
  target_include_directories(goods_file_fuzz PRIVATE ${ZAK_FUZZ_MODEL_DIR}
                             $<TARGET_PROPERTY:zakromnik_test_support,INTERFACE_INCLUDE_DIRECTORIES>)
  set(ZAK_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(goods_file_fuzz PRIVATE ${ZAK_FUZZ_FLAGS})
  target_link_options(goods_file_fuzz PRIVATE ${ZAK_FUZZ_FLAGS})
endif()
