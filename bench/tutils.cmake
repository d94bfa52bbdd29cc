# Benchmarks of the installer's utility library.
tarn_bench(bench_md5 SOURCES ${CMAKE_CURRENT_LIST_DIR}/Md5Bench.cpp LIBS tutils)
