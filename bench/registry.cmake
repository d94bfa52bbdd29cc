# The emulated machine's registry: queries against a large root.
tarn_bench(bench_registry SOURCES ${CMAKE_CURRENT_LIST_DIR}/RegistryBench.cpp LIBS plat plat_testing)
