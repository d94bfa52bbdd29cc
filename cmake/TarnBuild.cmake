# Shared build settings and helpers for every component of the tree.

set(TARN_WARNINGS -Wall -Wextra)
if(TARN_WERROR)
  list(APPEND TARN_WARNINGS -Werror)
endif()

if(TARN_SANITIZE)
  set(_san -fsanitize=${TARN_SANITIZE} -fno-omit-frame-pointer)
  if(TARN_SANITIZE MATCHES "undefined")
    list(APPEND _san -fno-sanitize-recover=undefined)
  endif()
  add_compile_options(${_san})
  add_link_options(${_san})
endif()

# Debug information stays compressed in objects and programs (each test program carries that of
# every library it links): the AddressSanitizer build takes 3.1 GB instead of 4.1, the
# ThreadSanitizer one 0.9 GB instead of 1.6.
if(CMAKE_BUILD_TYPE MATCHES "Debug|RelWithDebInfo")
  add_compile_options(-gz)
  add_link_options(-Wl,--compress-debug-sections=zlib)
endif()

# tarn_library(<name> [SHARED] SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [INCLUDE <dir>])
# A static library (unless SHARED) whose headers are included as "<folder>/<header>" from INCLUDE.
function(tarn_library name)
  cmake_parse_arguments(L "SHARED" "INCLUDE" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  if(L_SHARED)
    add_library(${name} SHARED ${L_SOURCES})
  else()
    add_library(${name} STATIC ${L_SOURCES})
  endif()
  target_compile_options(${name} PRIVATE ${TARN_WARNINGS})
  if(L_INCLUDE)
    target_include_directories(${name} PUBLIC ${L_INCLUDE})
  endif()
  target_link_libraries(${name} PUBLIC ${L_PUBLIC_LIBS} PRIVATE ${L_PRIVATE_LIBS})
endfunction()

# tarn_executable(<name> SOURCES ... [LIBS ...])
function(tarn_executable name)
  cmake_parse_arguments(E "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${E_SOURCES})
  target_compile_options(${name} PRIVATE ${TARN_WARNINGS})
  target_link_libraries(${name} PRIVATE ${E_LIBS})
endfunction()

# tarn_component_tests(<prefix> [SOURCES ...] [LIBS ...] [DEFINITIONS ...] [DEPENDS ...]
#                      [TIMEOUT s] [OUTPUT_DIRECTORY dir] [LABELS ...])
# The one way a component registers its tests, called from its tests/ folder. The .cpp files of
# the folder (or the SOURCES given, for a program that must stand apart, such as one beside a
# fixture of its own) are sorted by name:
#   *ConcurrencyTest.cpp  form <prefix>_concurrency_tests, labelled "concurrency": these exercise
#                         threads and also run under ThreadSanitizer (`make test-tsan`);
#   other *Test.cpp       form <prefix>_tests;
#   any other .cpp        is shared test support, built into both programs.
# Both programs link LIBS (GoogleTest and its main are added), get the compile DEFINITIONS, are
# built into OUTPUT_DIRECTORY (default: the folder's build folder, where they also run) after the
# DEPENDS targets. Every test case
# becomes a CTest test of its own so that `ctest -j` spreads them, with the LABELS given (beside
# "concurrency"); a case that calls GTEST_SKIP is reported skipped. The programs made are listed in
# <prefix>_TEST_TARGETS for anything more a caller adds to them. Small programs that tests start
# live in tests/programs/ and are not part of the sorting.
function(tarn_component_tests prefix)
  set(${prefix}_TEST_TARGETS "" PARENT_SCOPE)
  if(NOT TARN_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "TIMEOUT;OUTPUT_DIRECTORY"
    "SOURCES;LIBS;DEFINITIONS;DEPENDS;LABELS" ${ARGN})
  if(T_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tarn_component_tests(${prefix}): unknown arguments ${T_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(T_SOURCES)
    set(_all "")
    foreach(f IN LISTS T_SOURCES)
      get_filename_component(_abs ${f} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      list(APPEND _all ${_abs})
    endforeach()
  else()
    file(GLOB _all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  set(_plain "")
  set(_conc "")
  set(_support "")
  foreach(f IN LISTS _all)
    if(f MATCHES "ConcurrencyTest\\.cpp$")
      list(APPEND _conc ${f})
    elseif(f MATCHES "Test\\.cpp$")
      list(APPEND _plain ${f})
    else()
      list(APPEND _support ${f})
    endif()
  endforeach()
  set(_made "")
  foreach(_kind plain conc)
    if(NOT _${_kind})
      continue()
    endif()
    if(_kind STREQUAL "conc")
      set(_name ${prefix}_concurrency_tests)
      set(_labels concurrency ${T_LABELS})
    else()
      set(_name ${prefix}_tests)
      set(_labels ${T_LABELS})
    endif()
    set(_props TIMEOUT ${T_TIMEOUT})
    if(_labels)
      # One value for the list, as gtest_discover_tests passes it on.
      string(REPLACE ";" "\\;" _labels "${_labels}")
      list(APPEND _props LABELS "${_labels}")
    endif()
    add_executable(${_name} ${_${_kind}} ${_support})
    target_compile_options(${_name} PRIVATE ${TARN_WARNINGS})
    target_link_libraries(${_name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main
      Threads::Threads)
    if(T_DEFINITIONS)
      target_compile_definitions(${_name} PRIVATE ${T_DEFINITIONS})
    endif()
    if(T_DEPENDS)
      add_dependencies(${_name} ${T_DEPENDS})
    endif()
    if(T_OUTPUT_DIRECTORY)
      set_target_properties(${_name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${T_OUTPUT_DIRECTORY})
    endif()
    gtest_discover_tests(${_name}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES ${_props}
      DISCOVERY_TIMEOUT 120)
    list(APPEND _made ${_name})
  endforeach()
  set(${prefix}_TEST_TARGETS ${_made} PARENT_SCOPE)
endfunction()

# The helpers tests were registered with before tarn_component_tests; they only say what replaced them.
function(tarn_test)
  message(FATAL_ERROR "tarn_test is gone: a tests folder registers its programs with "
    "tarn_component_tests (cmake/TarnBuild.cmake); concurrency test files end in ConcurrencyTest.cpp")
endfunction()
function(tarn_sort_test_sources)
  message(FATAL_ERROR "tarn_sort_test_sources is gone: tarn_component_tests sorts a tests folder")
endfunction()

# tarn_bench(<name> SOURCES ... [LIBS ...])
function(tarn_bench name)
  if(NOT TARN_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_compile_options(${name} PRIVATE ${TARN_WARNINGS})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY TARN_BENCHMARKS ${name})
endfunction()

# tarn_ruby_test(<name> SCRIPT <file.rb> [ENVIRONMENT VAR=value ...] [DEPENDS targets ...]
#                [LABELS ...] [TIMEOUT s])
# One test file (minitest) run by Debian's ruby. Native code built with AddressSanitizer runs inside
# the plain interpreter only with the sanitizer's runtime loaded first: the helper preloads it, turns
# leak detection off (the interpreter keeps its memory to the end; leaks of our code are found by
# the GoogleTest programs) and keeps ASan's stack frames where the collector's stack scan finds the
# Ruby values they hold (no fake stacks); the C++ runtime is preloaded with it. The interpreter gives
# each of its threads a signal stack of its own from its heap, which the sanitizer must not take for
# its own and unmap when the thread ends: the sanitizer sets up no signal stacks. ThreadSanitizer builds register no Ruby tests: the
# interpreter cannot host that runtime; the thread checks run on the GoogleTest programs.
function(tarn_ruby_test name)
  if(NOT TARN_BUILD_TESTS OR TARN_SANITIZE MATCHES "thread")
    return()
  endif()
  cmake_parse_arguments(R "" "SCRIPT;TIMEOUT" "ENVIRONMENT;DEPENDS;LABELS" ${ARGN})
  find_program(TARN_RUBY ruby REQUIRED)
  if(NOT R_TIMEOUT)
    set(R_TIMEOUT 300)
  endif()
  set(_env ${R_ENVIRONMENT})
  if(TARN_SANITIZE MATCHES "address")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
      OUTPUT_VARIABLE _asan OUTPUT_STRIP_TRAILING_WHITESPACE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.so
      OUTPUT_VARIABLE _stdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
    # The C++ runtime is loaded with the sanitizer, so that its interceptors of C++ exceptions find
    # the functions they wrap (the interpreter itself is C).
    list(APPEND _env
      "LD_PRELOAD=${_asan} ${_stdcxx}"
      "ASAN_OPTIONS=detect_leaks=0:detect_stack_use_after_return=0:use_sigaltstack=0:abort_on_error=1:suppressions=${CMAKE_SOURCE_DIR}/cmake/ruby-asan.supp")
  endif()
  if(TARN_SANITIZE MATCHES "undefined")
    list(APPEND _env "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
  add_test(NAME ${name} COMMAND ${TARN_RUBY} ${R_SCRIPT} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  # Quoted, so that the variables stay one list value each.
  set_tests_properties(${name} PROPERTIES TIMEOUT ${R_TIMEOUT} ENVIRONMENT "${_env}")
  if(R_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${R_LABELS}")
  endif()
endfunction()
