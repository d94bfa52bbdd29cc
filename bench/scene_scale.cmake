# The scene model with many plugins: JSON read-back, deletion by type, purges and numbered names at
# three sizes each, beside references measured in the same run.
tarn_bench(bench_scene_scale SOURCES ${CMAKE_CURRENT_LIST_DIR}/SceneScaleBench.cpp LIBS scene)
if(TARGET bench_scene_scale)
  configure_file(${CMAKE_SOURCE_DIR}/tarncefapi/scene/tests/fixtures/TarnPlugins.json
    ${CMAKE_CURRENT_BINARY_DIR}/TarnPlugins.json COPYONLY)
endif()
