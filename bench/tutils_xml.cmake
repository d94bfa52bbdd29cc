# The library's XML reader: loading install scripts of three sizes and walking them, beside pugixml.
find_package(pugixml QUIET)
if(TARGET pugixml::pugixml)
  tarn_bench(bench_pxml SOURCES ${CMAKE_CURRENT_LIST_DIR}/PxmlBench.cpp LIBS tutils pugixml::pugixml)
endif()
