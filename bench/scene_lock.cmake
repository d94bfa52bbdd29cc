# The scene's re-entrant lock beside the standard re-entrant mutex it replaced, and a scene call
# that takes it, in the same rounds.
tarn_bench(bench_scene_lock SOURCES ${CMAKE_CURRENT_LIST_DIR}/SceneLockBench.cpp LIBS scene_exports)
if(TARGET bench_scene_lock)
  configure_file(${CMAKE_SOURCE_DIR}/tarncefapi/scene/tests/fixtures/TarnPlugins.json
    ${CMAKE_CURRENT_BINARY_DIR}/TarnPlugins.json COPYONLY)
endif()
