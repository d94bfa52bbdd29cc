# The installer as a user runs it: the packed installer of this build installing and uninstalling
# products of four sizes beside tar (alone, and with its files synced by tar_and_sync) and rm, and
# installing on a machine with a large clean-up log beside the same installation without one.
tarn_bench(bench_installer SOURCES ${CMAKE_CURRENT_LIST_DIR}/InstallerProgramBench.cpp
  LIBS plat plat_testing)
if(TARGET bench_installer)
  # The reference beside tar -xf: tar's work and the syncs of the same files, 64 at once (a program
  # of its own, not a benchmark: the runner starts only bench_* programs).
  add_executable(tar_and_sync ${CMAKE_CURRENT_LIST_DIR}/TarAndSync.cpp)
  target_compile_options(tar_and_sync PRIVATE ${TARN_WARNINGS})
  target_link_libraries(tar_and_sync PRIVATE Threads::Threads)
  add_dependencies(bench_installer installer installer_pack tar_and_sync)
  target_compile_definitions(bench_installer PRIVATE
    INSTALLER_PATH="$<TARGET_FILE:installer>"
    PACK_TOOL_PATH="$<TARGET_FILE:installer_pack>"
    TAR_AND_SYNC_PATH="$<TARGET_FILE:tar_and_sync>")
endif()
