# machine_registry: imports .reg files into the emulated machine's registry and exports its keys.
tarn_executable(machine_registry SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/machine/main.cpp LIBS plat)
