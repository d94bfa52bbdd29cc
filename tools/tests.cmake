# The tools run as programs by their tests (tools/tests).
if(TARN_BUILD_TESTS)
  add_subdirectory(${CMAKE_CURRENT_SOURCE_DIR}/tests)
endif()
