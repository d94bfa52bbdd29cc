# Benchmarks of the payload: packing with the stripe writer and loading with the installer's reader,
# beside pigz and a plain zlib loop measured in the same run, and the stripes' deflate and inflate by
# zlib beside libdeflate.
tarn_bench(bench_payload SOURCES ${CMAKE_CURRENT_LIST_DIR}/PayloadBench.cpp
  LIBS actions engine_testing engine ui ZLIB::ZLIB PkgConfig::LIBDEFLATE)
if(TARGET bench_payload)
  add_dependencies(bench_payload installer_pack)
  target_compile_definitions(bench_payload PRIVATE
    PACK_TOOL_PATH="$<TARGET_FILE:installer_pack>")
endif()
