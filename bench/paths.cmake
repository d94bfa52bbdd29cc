# Path mapping of the platform layer: C:\ paths beside Z:\ paths on one and eight threads.
tarn_bench(bench_path_mapping SOURCES ${CMAKE_CURRENT_LIST_DIR}/PathMappingBench.cpp
  LIBS plat plat_testing)
