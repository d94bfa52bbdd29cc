# Text-mode reads of the platform layer: whole files and lines beside binary reads of the same file.
tarn_bench(bench_text_read SOURCES ${CMAKE_CURRENT_LIST_DIR}/TextReadBench.cpp
  LIBS plat plat_testing)
