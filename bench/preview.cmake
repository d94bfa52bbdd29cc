# The material preview behind the UI link: setParam round trips with a live preview and the preview
# pictures per second, against the stand-in SDK. The bridge reads its plugin metadata and the
# generic swatch scene from the folder of the program.
tarn_bench(bench_preview SOURCES ${CMAKE_CURRENT_LIST_DIR}/PreviewBench.cpp
  LIBS bridge scene_exports rendersdk)
if(TARGET bench_preview)
  target_compile_definitions(bench_preview PRIVATE TARNSDK_FOLDER="$<TARGET_FILE_DIR:tarnsdk>")
  add_dependencies(bench_preview tarnsdk)
  configure_file(${CMAKE_SOURCE_DIR}/tarncefapi/scene/tests/fixtures/TarnPlugins.json
    ${CMAKE_CURRENT_BINARY_DIR}/TarnPlugins.json COPYONLY)
  configure_file(
    ${CMAKE_SOURCE_DIR}/tarncefapi/bridge/tests/dispatch/fixtures/scenes/preview_swatches/generic/main.tnscene
    ${CMAKE_CURRENT_BINARY_DIR}/scenes/preview_swatches/generic/main.tnscene COPYONLY)
endif()
