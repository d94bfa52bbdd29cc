# The library's XML reader: parsing a large install script and looking elements up by path.
tarn_bench(bench_pxml SOURCES ${CMAKE_CURRENT_LIST_DIR}/PxmlBench.cpp LIBS tutils)
