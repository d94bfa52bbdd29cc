# The extension module: Tarn.parse_model on worker threads beside the Ruby road (an interpreter
# embedded in the benchmark with the SketchUp stand-in), and the colourise pass beside memcpy.
find_package(PkgConfig REQUIRED)
pkg_check_modules(BENCH_RUBY REQUIRED IMPORTED_TARGET ruby-3.1)
tarn_bench(bench_parse_model SOURCES ${CMAKE_CURRENT_LIST_DIR}/ParseModelBench.cpp
  LIBS pim_ruby pim_native PkgConfig::BENCH_RUBY sketchup_SketchUpAPI)
if(TARGET bench_parse_model)
  target_sources(bench_parse_model PRIVATE ${PROJECT_SOURCE_DIR}/pim/RubyForms.cpp
    ${PROJECT_SOURCE_DIR}/pim/HostYear.cpp)
  target_compile_definitions(bench_parse_model PRIVATE PIM_RUBY_FORMS=220 PIM_HOST_YEAR=2017
    SKETCHUP_RUBY="$<TARGET_FILE:sketchup_ruby>")
  add_dependencies(bench_parse_model sketchup_ruby)
endif()
tarn_bench(bench_colourise SOURCES ${CMAKE_CURRENT_LIST_DIR}/ColouriseBench.cpp LIBS pim_native)
tarn_bench(bench_static_mesh SOURCES ${CMAKE_CURRENT_LIST_DIR}/StaticMeshBench.cpp
  LIBS pim_native rendersdk)
if(TARGET bench_static_mesh)
  target_compile_definitions(bench_static_mesh PRIVATE TARNSDK_LIBRARY="$<TARGET_FILE:tarnsdk>")
  add_dependencies(bench_static_mesh tarnsdk)
endif()
