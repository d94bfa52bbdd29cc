# The UI link: request round trips over the bridge's poll thread and its request dispatcher
# against a bare ZeroMQ REQ/REP echo. The dispatcher's scene reads its plugin metadata from the
# folder of the program.
tarn_bench(bench_bridge_link SOURCES ${CMAKE_CURRENT_LIST_DIR}/BridgeLinkBench.cpp
  LIBS bridge scene_exports)
if(TARGET bench_bridge_link)
  configure_file(${CMAKE_SOURCE_DIR}/tarncefapi/scene/tests/fixtures/TarnPlugins.json
    ${CMAKE_CURRENT_BINARY_DIR}/TarnPlugins.json COPYONLY)
endif()
