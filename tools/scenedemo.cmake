# scene_demo: a host written in C that loads tarncefapi.so with dlopen, binds its functions by name,
# builds a material in a scene, prints its plugin JSON and saves and reads back a tnmat file (the
# demo step tools/demo.d/30-scene-c-interface.sh).
tarn_executable(scene_demo
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/scenedemo/main.c
  LIBS ${CMAKE_DL_LIBS})
target_include_directories(scene_demo PRIVATE ${CMAKE_SOURCE_DIR}/tarncefapi)
add_dependencies(scene_demo tarncefapi)
