# The installer as a user runs it: the packed installer of this build installing and uninstalling
# products of three sizes beside tar and rm, and installing on a machine with a large clean-up log
# beside the same installation without one.
tarn_bench(bench_installer SOURCES ${CMAKE_CURRENT_LIST_DIR}/InstallerProgramBench.cpp
  LIBS plat plat_testing)
if(TARGET bench_installer)
  add_dependencies(bench_installer installer installer_pack)
  target_compile_definitions(bench_installer PRIVATE
    INSTALLER_PATH="$<TARGET_FILE:installer>"
    PACK_TOOL_PATH="$<TARGET_FILE:installer_pack>")
endif()
