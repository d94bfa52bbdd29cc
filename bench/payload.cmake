# Benchmarks of the payload: packing with the stripe writer and loading with the installer's reader,
# beside pigz and a plain zlib loop measured in the same run, and the stripes' deflate and inflate by
# zlib beside libdeflate.
if(TARN_BUILD_BENCH)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(BENCH_LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
endif()
tarn_bench(bench_payload SOURCES ${CMAKE_CURRENT_LIST_DIR}/PayloadBench.cpp
  LIBS actions engine_testing engine ui ZLIB::ZLIB PkgConfig::BENCH_LIBDEFLATE)
if(TARGET bench_payload)
  add_dependencies(bench_payload installer_pack)
  target_compile_definitions(bench_payload PRIVATE
    PACK_TOOL_PATH="$<TARGET_FILE:installer_pack>")
endif()
