# Finding the plugins of a type or a class (the C interface's and the UI's queries) in scenes of
# four sizes holding the same lights, beside fetching those lights by name.
tarn_bench(bench_scene_find SOURCES ${CMAKE_CURRENT_LIST_DIR}/SceneFindBench.cpp LIBS scene_exports)
if(TARGET bench_scene_find)
  configure_file(${CMAKE_SOURCE_DIR}/tarncefapi/scene/tests/fixtures/TarnPlugins.json
    ${CMAKE_CURRENT_BINARY_DIR}/TarnPlugins.json COPYONLY)
endif()
