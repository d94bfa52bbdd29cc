# Benchmarks of the install engine.
tarn_bench(bench_script_load SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScriptLoadBench.cpp
  LIBS engine engine_testing)
