# bridge_demo: a host that loads tarncefapi.so with dlopen, starts the bridge with the UI program
# beside the library, lets a UI session run and shuts down (the demo step
# tools/demo.d/50-ui-bridge.sh and the end-to-end test of the library's start-up).
tarn_executable(bridge_demo
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/bridgedemo/main.cpp
  LIBS ${CMAKE_DL_LIBS})
target_include_directories(bridge_demo PRIVATE ${CMAKE_SOURCE_DIR}/tarncefapi)
add_dependencies(bridge_demo tarncefapi tarnkesto tarnsdk)
