# The installer's waits for the disk on a quiet disk and while another program rewrites a large
# file on the same file system, beside tar and one sync of the file system.
tarn_bench(bench_disk_wait SOURCES ${CMAKE_CURRENT_LIST_DIR}/DiskWaitBench.cpp
  LIBS plat plat_testing)
if(TARGET bench_disk_wait)
  add_dependencies(bench_disk_wait installer installer_pack)
  target_compile_definitions(bench_disk_wait PRIVATE
    INSTALLER_PATH="$<TARGET_FILE:installer>"
    PACK_TOOL_PATH="$<TARGET_FILE:installer_pack>")
endif()
