# The tnmat/tnopt reader: loading a generated tnopt beside pugixml parsing the same text.
find_package(pugixml QUIET)
if(TARGET pugixml::pugixml)
  tarn_bench(bench_scene_files SOURCES ${CMAKE_CURRENT_LIST_DIR}/SceneFilesBench.cpp
    LIBS scene pugixml::pugixml)
  # The plugin metadata the loads create plugins from, where the library looks for it.
  configure_file(${CMAKE_SOURCE_DIR}/tarncefapi/scene/tests/fixtures/TarnPlugins.json
    ${CMAKE_CURRENT_BINARY_DIR}/TarnPlugins.json COPYONLY)
endif()
