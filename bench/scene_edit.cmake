# Deleting and renaming one plugin at a time through the C interface in scenes of three sizes that
# were built or loaded through it, beside clearing the same scene.
tarn_bench(bench_scene_edit SOURCES ${CMAKE_CURRENT_LIST_DIR}/SceneEditBench.cpp LIBS scene_exports)
if(TARGET bench_scene_edit)
  configure_file(${CMAKE_SOURCE_DIR}/tarncefapi/scene/tests/fixtures/TarnPlugins.json
    ${CMAKE_CURRENT_BINARY_DIR}/TarnPlugins.json COPYONLY)
endif()
