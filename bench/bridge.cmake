# The UI link: request round trips over the bridge's poll thread against a bare ZeroMQ REQ/REP loop.
tarn_bench(bench_bridge_link SOURCES ${CMAKE_CURRENT_LIST_DIR}/BridgeLinkBench.cpp
  LIBS bridge scene_exports)
