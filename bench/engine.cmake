# Benchmarks of the install engine: the start-up over large scripts, and saved answers, the action
# log's variables block and the payload index at three sizes, beside pugixml and the standard
# library measured in the same run.
find_package(pugixml QUIET)
if(TARGET pugixml::pugixml)
  tarn_bench(bench_script_load SOURCES ${CMAKE_CURRENT_LIST_DIR}/ScriptLoadBench.cpp
    LIBS engine engine_testing pugixml::pugixml)
  tarn_bench(bench_dialog_read SOURCES ${CMAKE_CURRENT_LIST_DIR}/DialogReadBench.cpp
    LIBS engine engine_testing pugixml::pugixml)
  tarn_bench(bench_engine_scale SOURCES ${CMAKE_CURRENT_LIST_DIR}/EngineScaleBench.cpp
    LIBS engine engine_testing pugixml::pugixml)
endif()
