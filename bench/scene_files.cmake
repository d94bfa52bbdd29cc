# The tnmat/tnopt reader: tnopt and tnmat files loaded beside pugixml parsing the same files and a
# lean loader of the benchmark's own, in a private folder.
find_package(pugixml QUIET)
if(TARGET pugixml::pugixml)
  tarn_bench(bench_scene_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/SceneFilesBench.cpp
    LIBS scene plat_testing pugixml::pugixml)
  # The plugin metadata the loads create plugins from, where the library looks for it.
  configure_file(${CMAKE_SOURCE_DIR}/tarncefapi/scene/tests/fixtures/TarnPlugins.json
    ${CMAKE_CURRENT_BINARY_DIR}/TarnPlugins.json COPYONLY)
endif()
