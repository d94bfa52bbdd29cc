# libFuzzer targets (configure with clang and TARN_FUZZ=ON, as `make fuzz` does).
#
# tarn_fuzzer(<name> SOURCES ... [LIBS ...] [SEEDS <folder>])
# One fuzzer program; its name and seed folder are listed in <build>/fuzzers.txt for
# scripts/run-fuzzers.sh, and the custom target `fuzzers` builds them all.
option(TARN_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(TARN_FUZZ AND NOT TARGET fuzzers)
  add_custom_target(fuzzers)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzzers.txt "")
endif()

function(tarn_fuzzer name)
  if(NOT TARN_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "SEEDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE ${TARN_WARNINGS} -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  add_dependencies(fuzzers ${name})
  file(APPEND ${CMAKE_BINARY_DIR}/fuzzers.txt
    "${name} ${CMAKE_CURRENT_BINARY_DIR}/${name} ${F_SEEDS}\n")
endfunction()
