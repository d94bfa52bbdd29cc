# The licence page of the window: licences written by LibreOffice Writer, of 6 KB to 5 MB, from the
# text to its page's first screen and to its whole text, beside the RTF reader's own conversion. It
# needs an X display; without one it runs itself on a virtual X server (run-on-xvfb.sh).
tarn_bench(bench_licence_page SOURCES ${CMAKE_CURRENT_LIST_DIR}/LicencePageBench.cpp
  LIBS uigui plat_testing)
if(TARGET bench_licence_page)
  target_compile_definitions(bench_licence_page PRIVATE
    RTF_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/installer/ui/rtf/tests/fixtures"
    RUN_ON_XVFB="${CMAKE_SOURCE_DIR}/installer/ui/gui/tests/run-on-xvfb.sh")
endif()
