# The renderer binding: the value word encoding against memcpy, and the whole-scene transfer against
# the stand-in SDK's own per-call floor.
tarn_bench(bench_value_words SOURCES ${CMAKE_CURRENT_LIST_DIR}/ValueWordsBench.cpp LIBS rendersdk)
tarn_bench(bench_scene_transfer SOURCES ${CMAKE_CURRENT_LIST_DIR}/SceneTransferBench.cpp
  LIBS bridge rendersdk)
if(TARGET bench_scene_transfer)
  target_compile_definitions(bench_scene_transfer PRIVATE TARNSDK_LIBRARY="$<TARGET_FILE:tarnsdk>")
  add_dependencies(bench_scene_transfer tarnsdk)
endif()
